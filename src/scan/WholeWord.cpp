#include "scan/WholeWord.h"

#include "platform/CharacterBytes.h"
#include "scan/CharacterBoundary.h"
#include "scan/LineReader.h"

namespace merivand {

namespace {

bool isAsciiWordByte(unsigned char byte)
{
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')
        || byte == '_';
}

} // namespace

bool isCharacterBoundary(std::string_view line, std::size_t at, bool utf8)
{
    if (at == 0 || at >= line.size())
        return true;
    const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
    if (utf8)
        return isUtf8Boundary(bytes, bytes + at, bytes + line.size());
    // A byte outside the lead range ends a character; the lead-range bytes
    // after it pair up.
    std::size_t leads = 0;
    while (leads < at && isShiftJisLeadByte(bytes[at - 1 - leads]))
        ++leads;
    return leads % 2 == 0;
}

// Whether the character that begins at `at` (a boundary) is a word
// character; at the end of the bytes read there is none.
bool WordBoundary::wordFrom(const LineReader& reader, std::size_t at) const
{
    if (at >= reader.fill())
        return false;
    const auto byte = static_cast<unsigned char>(reader.bytes()[at]);
    if (byte < 0x80)
        return isAsciiWordByte(byte);
    const std::string_view rest(reader.bytes() + at, reader.fill() - at);
    if (reader.rules().utf8)
        // A sequence cut by the end of a block that is not the file's last
        // is taken as the character it begins.
        return wellFormedUtf8Length(rest) > 1 || (!reader.isLastBlock() && rest.size() < 4);
    return !isShiftJisLeadByte(byte) || rest.size() > 1 || !reader.isLastBlock();
}

// Whether a word character ends right before `at` (a boundary) in the line
// the scan is in.
bool WordBoundary::wordBefore(const LineReader& reader, std::size_t at) const
{
    if (reader.base() + at <= reader.lineStart())
        return false;
    std::size_t start = at - 1;
    while (start > 0 && reader.base() + start > reader.lineStart() && !reader.isBoundary(start))
        --start;
    return wordFrom(reader, start);
}

std::size_t WordBoundary::matchAt(const LineReader& reader, std::size_t at) const
{
    const std::size_t size = inner().matchAt(reader, at);
    if (size == kNoMatch || !reader.isBoundary(at) || !reader.isBoundary(at + size))
        return kNoMatch;
    return wordBefore(reader, at) || wordFrom(reader, at + size) ? kNoMatch : size;
}

} // namespace merivand
