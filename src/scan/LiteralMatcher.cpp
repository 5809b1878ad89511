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

LiteralMatcher::LiteralMatcher(std::string_view needle, const Options& options)
    : needle_(needle), typed_(needle), options_(options)
{
    if (!options_.caseSensitive)
        for (char& byte : needle_)
            byte = static_cast<char>(upperByte(static_cast<unsigned char>(byte)));
}

// Where the search string may begin from `at` on (its first byte, in
// either case when folded), up to `last`; npos for nowhere.
std::size_t LiteralMatcher::nextStart(std::string_view line, std::size_t at, std::size_t last) const
{
    const auto find = [&](char byte) {
        const void* found = std::memchr(line.data() + at, byte, last + 1 - at);
        return found ? static_cast<std::size_t>(static_cast<const char*>(found) - line.data()) : std::string_view::npos;
    };
    const char first = needle_[0];
    if (options_.caseSensitive || first < 'A' || first > 'Z')
        return find(first);
    return std::min(find(first), find(static_cast<char>(first + ('a' - 'A'))));
}

bool LiteralMatcher::occursAt(std::string_view line, std::size_t at) const
{
    if (options_.caseSensitive)
        return std::memcmp(line.data() + at, needle_.data(), needle_.size()) == 0;
    for (std::size_t i = 0; i < needle_.size(); ++i)
        if (upperByte(static_cast<unsigned char>(line[at + i])) != static_cast<unsigned char>(needle_[i]))
            return false;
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
    for (std::size_t i = 0; i < typed_.size(); ++i) {
        if (!isShiftJisLeadByte(static_cast<unsigned char>(typed_[i])))
            continue;
        if (i + 1 >= typed_.size() || line[at + i + 1] != typed_[i + 1])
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
    const std::size_t last = line.size() - needle_.size();
    for (std::size_t at = from; at <= last; ++at) {
        at = nextStart(line, at, last);
        if (at == std::string_view::npos)
            return std::nullopt;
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
