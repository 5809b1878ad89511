#include "results/SubstitutedText.h"

#include <algorithm>
#include <string>

namespace merivand {

SubstitutedText::SubstitutedText(std::string_view text, Length length)
    : limit_(length == Length::Whole ? std::string::npos : ShortString::kMax)
{
    text_ = text.substr(0, limit_);
}

void SubstitutedText::replaceFirst(std::string_view placeholder, std::string_view value)
{
    const std::size_t found = text_.find(placeholder);
    if (found == std::string::npos)
        return;
    insertAt(found, value);
    // The value may itself hold the placeholder, or make one with the bytes
    // in front of it, so the deletion goes by a new search, as the rule says.
    const std::size_t again = text_.find(placeholder);
    if (again != std::string::npos)
        eraseAt(again, placeholder.size());
}

void SubstitutedText::insertAt(std::size_t position, std::string_view value)
{
    text_.insert(position, value);

    for (LiteralRange& range : inserted_) {
        if (range.begin >= position) {
            range.begin += value.size();
            range.end += value.size();
        } else if (range.end > position) {
            range.end += value.size(); // inserted inside an earlier value: still one value
        }
    }
    inserted_.push_back({position, position + value.size()});

    if (text_.size() > limit_) {
        text_.resize(limit_);
        keepRangesBelow(limit_);
    }
}

void SubstitutedText::eraseAt(std::size_t position, std::size_t length)
{
    text_.erase(position, length);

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

// After a cut at `length`: a value that began at or behind the cut is gone
// with the bytes behind it; one that ran over it keeps its front part.
void SubstitutedText::keepRangesBelow(std::size_t length)
{
    std::erase_if(inserted_, [&](const LiteralRange& range) { return range.begin >= length; });
    for (LiteralRange& range : inserted_)
        range.end = std::min(range.end, length);
}

} // namespace merivand
