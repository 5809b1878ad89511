#include "results/SubstitutedText.h"

#include <algorithm>
#include <string>

namespace merivand {

void SubstitutedText::replaceFirst(std::string_view placeholder, std::string_view value)
{
    const std::size_t found = text_.view().find(placeholder);
    if (found == std::string_view::npos)
        return;
    insertAt(found, value);
    // The value may itself hold the placeholder, or make one with the bytes
    // in front of it, so the deletion goes by a new search, as the rule says.
    const std::size_t again = text_.view().find(placeholder);
    if (again != std::string_view::npos)
        eraseAt(again, placeholder.size());
}

SubstitutedText SubstitutedText::prefix(std::size_t length) const
{
    SubstitutedText result = *this;
    result.cutAt(length);
    return result;
}

void SubstitutedText::insertAt(std::size_t position, std::string_view value)
{
    std::string joined = text_.bytes();
    joined.insert(position, value);

    for (LiteralRange& range : inserted_) {
        if (range.begin >= position) {
            range.begin += value.size();
            range.end += value.size();
        } else if (range.end > position) {
            range.end += value.size(); // inserted inside an earlier value: still one value
        }
    }
    inserted_.push_back({position, position + value.size()});

    text_ = ShortString(joined); // the cut at 255 bytes
    if (joined.size() > text_.size())
        keepRangesBelow(text_.size());
}

void SubstitutedText::eraseAt(std::size_t position, std::size_t length)
{
    std::string bytes = text_.bytes();
    bytes.erase(position, length);
    text_ = ShortString(bytes);

    const auto shift = [&](std::size_t at) {
        if (at <= position)
            return at;
        if (at >= position + length)
            return at - length;
        return position;
    };
    // A value whose bytes all went keeps its (now empty) place in its word.
    for (LiteralRange& range : inserted_) {
        range.begin = shift(range.begin);
        range.end = shift(range.end);
    }
}

void SubstitutedText::cutAt(std::size_t length)
{
    if (length >= text_.size())
        return;
    text_ = ShortString(text_.view().substr(0, length));
    keepRangesBelow(length);
}

// After a cut at `length`: a value that began at or behind the cut is gone
// with the bytes behind it; one that ran over it keeps its front part.
void SubstitutedText::keepRangesBelow(std::size_t length)
{
    std::erase_if(inserted_, [&](const LiteralRange& range) { return range.begin >= length; });
    for (LiteralRange& range : inserted_)
        range.end = std::min(range.end, length);
}

} // namespace merivand
