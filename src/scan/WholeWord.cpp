#include "scan/WholeWord.h"

#include "platform/CharacterBytes.h"
#include "scan/CharacterBoundary.h"

namespace merivand {

namespace {

bool isAsciiWordByte(unsigned char byte)
{
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')
        || byte == '_';
}

const unsigned char* bytesOf(std::string_view line)
{
    return reinterpret_cast<const unsigned char*>(line.data());
}

// True when the character that begins at `at` (a boundary before the end)
// is a word character.
bool isWordCharacterAt(std::string_view line, std::size_t at, bool utf8)
{
    const auto byte = static_cast<unsigned char>(line[at]);
    if (byte < 0x80)
        return isAsciiWordByte(byte);
    if (utf8)
        return wellFormedUtf8Length(line.substr(at)) > 1;
    return !isShiftJisLeadByte(byte) || at + 1 < line.size();
}

// The start of the character that ends at `at` (a boundary after the start).
std::size_t characterStartBefore(std::string_view line, std::size_t at, bool utf8)
{
    std::size_t start = at - 1;
    while (start > 0 && !isCharacterBoundary(line, start, utf8))
        --start;
    return start;
}

} // namespace

bool isCharacterBoundary(std::string_view line, std::size_t at, bool utf8)
{
    if (at == 0 || at >= line.size())
        return true;
    const unsigned char* bytes = bytesOf(line);
    if (utf8)
        return isUtf8Boundary(bytes, bytes + at, bytes + line.size());
    // A byte outside the lead range ends a character; the lead-range bytes
    // after it pair up.
    std::size_t leads = 0;
    while (leads < at && isShiftJisLeadByte(bytes[at - 1 - leads]))
        ++leads;
    return leads % 2 == 0;
}

bool isWholeWord(std::string_view line, MatchSpan span, bool utf8)
{
    if (!isCharacterBoundary(line, span.begin, utf8) || !isCharacterBoundary(line, span.end, utf8))
        return false;
    if (span.begin > 0 && isWordCharacterAt(line, characterStartBefore(line, span.begin, utf8), utf8))
        return false;
    return span.end == line.size() || !isWordCharacterAt(line, span.end, utf8);
}

std::optional<MatchSpan> WholeWordMatcher::find(std::string_view line, std::size_t from) const
{
    for (std::optional<MatchSpan> match = inner_.find(line, from); match; match = inner_.find(line, match->begin + 1))
        if (isWholeWord(line, *match, utf8_))
            return match;
    return std::nullopt;
}

} // namespace merivand
