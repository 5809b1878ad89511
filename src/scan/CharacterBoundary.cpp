/*
 * Finds where characters begin in UTF-8 bytes and drops matches that cut a character in two. The
 * constructor works out once where the double-byte characters of the search string lie; matchAt
 * then asks the inner matcher first and tests boundaries only for what it found.
 */
#include "scan/CharacterBoundary.h"

#include "scan/LineReader.h"

#include <string_view>
#include <utility>

namespace merivand {

namespace {

bool isContinuation(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0xBF;
}

} // namespace

std::size_t utf8SequenceLength(const unsigned char* p, const unsigned char* end)
{
    const std::string_view rest(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p));
    return utf8CharacterLength(rest);
}

bool isUtf8Boundary(const unsigned char* begin, const unsigned char* p, const unsigned char* end)
{
    if (p >= end || !isContinuation(*p))
        return true;
    // In E3 81 82, asked at 82: 81 begins no sequence, but E3 two bytes back has length 3 > 2, so
    // 82 is inside a character.
    for (std::size_t back = 1; back <= 3 && p - back >= begin; ++back)
        if (utf8SequenceLength(p - back, end) > back)
            return false;
    return true;
}

CharacterBoundary::CharacterBoundary(std::unique_ptr<Matcher> inner, std::string_view searchString, bool caseSensitive)
    : MatcherCheck(std::move(inner)), searchString_(searchString), caseSensitive_(caseSensitive)
{
    // Where the search string's own characters lie: a match begins on a
    // boundary, so they lie there in the line too.
    std::size_t i = 0;
    while (i < searchString_.size()) {
        if (isShiftJisLeadByte(static_cast<unsigned char>(searchString_[i]))) {
            trailOffsets_.push_back(i + 1);
            i += 2;
        } else {
            i += 1;
        }
    }
    // A lone lead byte at the end moves i past the size. The offset it stored is out of range, so
    // fitsShiftJis must test this flag before it reads any offset.
    endsOnBoundary_ = i == searchString_.size();
}

bool CharacterBoundary::fitsShiftJis(const LineReader& reader, std::size_t at) const
{
    if (!endsOnBoundary_ || !reader.isBoundary(at))
        return false;
    // Folding case byte by byte would make 83 41 and 83 61 equal, though they are different
    // characters.
    if (!caseSensitive_)
        for (std::size_t t : trailOffsets_)
            if (reader.bytes()[at + t] != searchString_[t])
                return false;
    return true;
}

std::size_t CharacterBoundary::matchAt(const LineReader& reader, std::size_t at) const
{
    const std::size_t size = inner().matchAt(reader, at);
    if (size == kNoMatch)
        return kNoMatch;
    const bool utf8 = reader.rules().encoding.searchesUtf8();
    const bool fits = utf8 ? reader.isBoundary(at) && reader.isBoundary(at + size) : fitsShiftJis(reader, at);
    return fits ? size : kNoMatch;
}

} // namespace merivand
