#include "scan/LiteralMatcher.h"

#include "platform/CharacterBytes.h"
#include "scan/UpperCase.h"
#include "scan/WholeWord.h"

#include <algorithm>
#include <cstring>

namespace merivand {

namespace {

bool isAsciiWordByte(unsigned char byte)
{
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')
        || byte == '_';
}

} // namespace

bool isWordCharacterAt(std::string_view line, std::size_t at, bool utf8)
{
    if (at >= line.size())
        return false;
    const auto byte = static_cast<unsigned char>(line[at]);
    if (byte < 0x80)
        return isAsciiWordByte(byte);
    const std::string_view rest = line.substr(at);
    if (utf8)
        return wellFormedUtf8Length(rest) > 1;
    return !isShiftJisLeadByte(byte) || rest.size() > 1;
}

LiteralMatcher::LiteralMatcher(std::string_view needle, const Options& options) : needle_(needle), options_(options)
{
}

// The first place from `from` on where the search string's first byte
// stands (either case of an ASCII letter when folding), found by memchr;
// npos when there is none.
std::size_t LiteralMatcher::nextCandidate(std::string_view line, std::size_t from) const
{
    const auto at = [&](char byte) {
        const void* found = std::memchr(line.data() + from, byte, line.size() - from);
        return found ? static_cast<std::size_t>(static_cast<const char*>(found) - line.data()) : std::string_view::npos;
    };
    if (from >= line.size())
        return std::string_view::npos;
    const auto first = static_cast<unsigned char>(needle_.front());
    const unsigned char upper = upperByte(first);
    if (options_.caseSensitive || upper < 'A' || upper > 'Z')
        return at(needle_.front());
    return std::min(at(static_cast<char>(upper)), at(static_cast<char>(upper + 0x20)));
}

bool LiteralMatcher::occursAt(std::string_view line, std::size_t at) const
{
    for (std::size_t i = 0; i < needle_.size(); ++i) {
        const char byte = line[at + i];
        if (byte == needle_[i])
            continue;
        if (options_.caseSensitive
            || upperByte(static_cast<unsigned char>(byte)) != upperByte(static_cast<unsigned char>(needle_[i])))
            return false;
    }
    return true;
}

// Shift JIS: the search string's own characters lie on the line's, and
// folded, the second bytes of its double-byte ones stand as typed.
bool LiteralMatcher::fitsCharacters(std::string_view line, std::size_t at) const
{
    const std::size_t end = at + needle_.size();
    if (!isCharacterBoundary(line, at, options_.utf8) || !isCharacterBoundary(line, end, options_.utf8))
        return false;
    if (options_.utf8)
        return true;
    for (std::size_t i = 0; i < needle_.size(); ++i) {
        if (!isShiftJisLeadByte(static_cast<unsigned char>(needle_[i])))
            continue;
        if (i + 1 >= needle_.size() || line[at + i + 1] != needle_[i + 1])
            return false;
        ++i;
    }
    return true;
}

bool LiteralMatcher::standsAsWord(std::string_view line, std::size_t at) const
{
    const std::size_t end = at + needle_.size();
    if (!isCharacterBoundary(line, at, options_.utf8) || !isCharacterBoundary(line, end, options_.utf8))
        return false;
    if (isWordCharacterAt(line, end, options_.utf8))
        return false;
    if (at == 0)
        return true;
    std::size_t before = at - 1;
    while (before > 0 && !isCharacterBoundary(line, before, options_.utf8))
        --before;
    return !isWordCharacterAt(line.substr(0, at), before, options_.utf8);
}

std::optional<MatchSpan> LiteralMatcher::find(std::string_view line, std::size_t from) const
{
    if (needle_.empty() || line.size() < needle_.size())
        return std::nullopt;
    for (std::size_t at = nextCandidate(line, from); at != std::string_view::npos && at + needle_.size() <= line.size();
         at = nextCandidate(line, at + 1)) {
        if (!occursAt(line, at))
            continue;
        if (options_.wholeCharacters && !fitsCharacters(line, at))
            continue;
        if (options_.wholeWord && !standsAsWord(line, at))
            continue;
        return MatchSpan{at, at + needle_.size()};
    }
    return std::nullopt;
}

} // namespace merivand
