#include "results/SubstitutedText.h"

#include <algorithm>
#include <string>

namespace merivand {

SubstitutedText::SubstitutedText(std::string_view text, Length length)
    : limit_(length == Length::Whole ? std::string::npos : ShortString::kMax)
{
    text_ = text.substr(0, limit_);
}

std::size_t SubstitutedText::findInTemplate(std::string_view placeholder) const
{
    for (std::size_t at = text_.find(placeholder); at != std::string::npos; at = text_.find(placeholder, at + 1)) {
        const std::size_t end = at + placeholder.size();
        // No byte of a value inside it, and no value's place (an empty one)
        // between its bytes.
        const bool crossesAValue = std::any_of(inserted_.begin(), inserted_.end(), [&](const LiteralRange& range) {
            return range.begin == range.end ? range.begin > at && range.begin < end
                                            : range.begin < end && range.end > at;
        });
        if (!crossesAValue)
            return at;
    }
    return std::string::npos;
}

void SubstitutedText::replaceFirst(std::string_view placeholder, std::string_view value)
{
    const std::size_t found = findInTemplate(placeholder);
    if (found == std::string::npos)
        return;
    insertAt(found, value);
    // The placeholder follows the value now, unless the cut took it.
    if (findInTemplate(placeholder) == found + value.size())
        eraseAt(found + value.size(), placeholder.size());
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
