#include "scan/WholeWord.h"

#include "platform/CharacterBytes.h"
#include "scan/CharacterBoundary.h"
#include "scan/LineReader.h"
#include "scan/WordKind.h"

#include <algorithm>

namespace merivand {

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

namespace {

// The start of the character of `line` that ends right before `at` (a
// boundary), no further back than `from`.
std::size_t characterStartBefore(std::string_view line, std::size_t from, std::size_t at, bool utf8)
{
    std::size_t start = at - 1;
    while (start > from && !isCharacterBoundary(line, start, utf8))
        --start;
    return start;
}

// The kind of the character at `at` of `text`, read no further than its
// end; none at the end.
WordKind kindAt(std::string_view text, std::size_t at, bool utf8)
{
    return at < text.size() ? wordKindOf(text.substr(at), utf8) : WordKind::None;
}

} // namespace

bool standsAsWholeWord(std::string_view line, std::size_t begin, std::size_t end, bool utf8)
{
    if (begin >= end || end > line.size() || !isCharacterBoundary(line, begin, utf8)
        || !isCharacterBoundary(line, end, utf8))
        return false;
    const std::string_view head = line.substr(0, begin), hit = line.substr(0, end);
    const WordKind before = begin == 0 ? WordKind::None : kindAt(head, characterStartBefore(line, 0, begin, utf8), utf8);
    const WordKind first = kindAt(hit, begin, utf8);
    const WordKind last = kindAt(hit, characterStartBefore(line, begin, end, utf8), utf8);
    const WordKind after = kindAt(line, end, utf8);
    return isWordEdge(before, first) && isWordEdge(after, last);
}

// The kind of the character that begins at `at` (a boundary); none at the
// end of the bytes read, and nothing for a character cut by the end of a
// block that is not the file's last, whose kind the next block tells.
std::optional<WordKind> WordBoundary::kindFrom(const LineReader& reader, std::size_t at) const
{
    if (at >= reader.fill())
        return WordKind::None;
    const std::string_view rest(reader.bytes() + at, reader.fill() - at);
    const bool utf8 = reader.rules().encoding.searchesUtf8();
    if (!reader.isLastBlock()) {
        const auto lead = static_cast<unsigned char>(rest[0]);
        const bool cut = utf8 ? wellFormedUtf8Length(rest) == 0 && lead >= 0xC2 && rest.size() < 4
                              : isShiftJisLeadByte(lead) && rest.size() < 2;
        if (cut)
            return std::nullopt;
    }
    return wordKindOf(rest, utf8);
}

// The start of the character that ends right before `at` (a boundary), no
// further back than `from`.
static std::size_t characterBefore(const LineReader& reader, std::size_t from, std::size_t at)
{
    std::size_t start = at - 1;
    while (start > from && !reader.isBoundary(start))
        --start;
    return start;
}

// The kind of the character right before `at` (a boundary) in the line the
// scan is in; none at its start.
std::optional<WordKind> WordBoundary::kindBefore(const LineReader& reader, std::size_t at) const
{
    if (reader.base() + at <= reader.lineStart())
        return WordKind::None;
    const std::size_t lineFrom = reader.lineStart() > reader.base() ? reader.lineStart() - reader.base() : 0;
    return kindFrom(reader, characterBefore(reader, lineFrom, at));
}

// The kind of the character at `at` right after a match: without
// wholeLine a line is its first 255 bytes, as a pattern sees it, so a
// character that does not lie whole within them is none.
std::optional<WordKind> WordBoundary::kindAfter(const LineReader& reader, std::size_t at) const
{
    if (!reader.rules().wholeLine && at < reader.fill()) {
        const std::string_view rest(reader.bytes() + at, reader.fill() - at);
        const bool utf8 = reader.rules().encoding.searchesUtf8();
        const std::size_t length = utf8 ? std::max<std::size_t>(wellFormedUtf8Length(rest), 1)
            : isShiftJisLeadByte(static_cast<unsigned char>(rest[0])) ? 2
                                                                      : 1;
        if (!reader.inLineHead(at, length))
            return WordKind::None;
    }
    return kindFrom(reader, at);
}

std::size_t WordBoundary::matchAt(const LineReader& reader, std::size_t at) const
{
    const std::size_t size = inner().matchAt(reader, at);
    if (size == kNoMatch || size == 0 || !reader.isBoundary(at) || !reader.isBoundary(at + size))
        return kNoMatch;
    const std::optional<WordKind> before = kindBefore(reader, at), after = kindAfter(reader, at + size);
    const std::optional<WordKind> first = kindFrom(reader, at);
    const std::optional<WordKind> last = kindFrom(reader, characterBefore(reader, at, at + size));
    if (!before || !after || !first || !last)
        return kNoMatch;
    return isWordEdge(*before, *first) && isWordEdge(*after, *last) ? size : kNoMatch;
}

} // namespace merivand
