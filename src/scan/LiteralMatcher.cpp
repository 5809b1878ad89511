/*
 * Finds the search string in one line by trying each offset from the given one on, and returns the
 * first span whose bytes agree under the fold flags set at construction.
 */
#include "scan/LiteralMatcher.h"

#include "scan/UpperCase.h"
#include "scan/WholeWord.h"

namespace merivand {

LiteralMatcher::LiteralMatcher(std::string_view needle, bool caseSensitive, bool wholeCharacters, bool utf8)
    : needle_(needle), folds_(needle.size(), !caseSensitive), wholeCharacters_(wholeCharacters), utf8_(utf8)
{
    // Every flag already equals !caseSensitive here, which is right unless folding must skip the
    // later bytes of a character.
    if (!wholeCharacters || caseSensitive)
        return;
    // Only the bytes that begin a character are folded.
    for (std::size_t i = 0; i < needle_.size(); ++i)
        folds_[i] = isCharacterBoundary(needle_, i, utf8_);
}

bool LiteralMatcher::occursAt(std::string_view line, std::size_t at) const
{
    for (std::size_t k = 0; k < needle_.size(); ++k) {
        const auto a = static_cast<unsigned char>(line[at + k]);
        const auto b = static_cast<unsigned char>(needle_[k]);
        // Both sides are folded, so the needle is kept as typed.
        if (folds_[k] ? upperByte(a) != upperByte(b) : a != b)
            return false;
    }
    return !wholeCharacters_
        || (isCharacterBoundary(line, at, utf8_) && isCharacterBoundary(line, at + needle_.size(), utf8_));
}

std::optional<MatchSpan> LiteralMatcher::find(std::string_view line, std::size_t from) const
{
    const std::size_t m = needle_.size();
    // Without the size test, line.size() - m would wrap: 3 - 5 gives a huge bound, and reads would
    // run past the line.
    if (m == 0 || line.size() < m)
        return std::nullopt;
    for (std::size_t at = from; at <= line.size() - m; ++at)
        if (occursAt(line, at))
            return MatchSpan{at, at + m};
    return std::nullopt;
}

} // namespace merivand
