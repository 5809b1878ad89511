#include "scan/RuleScanner.h"

#include "scan/BlockCarry.h"
#include "scan/CharacterBoundary.h"

#include <algorithm>
#include <cstring>

namespace merivand {

namespace {

const unsigned char* unsignedBytes(const char* bytes)
{
    return reinterpret_cast<const unsigned char*>(bytes);
}

} // namespace

// The buffer of the file being scanned.  Offsets named `at` are indices
// into the buffer; lineStart and scanned are file offsets (base + index).
struct RuleScanner::File {
    char* bytes = nullptr;
    std::size_t fill = 0;       // bytes [0, fill) read
    std::size_t end = 0;        // occurrences at indices < end can be tested now
    std::size_t tested = 0;     // occurrences at indices < tested are dealt with
    std::uint64_t base = 0;     // the file offset of bytes[0]
    bool last = false;          // fill is the end of the file
    // The line ends in front of tested, counted by the finder on its way.
    std::int64_t lineEnds = 0;
    // The line the scan is in: it starts at lineStart and holds no line end
    // in [lineStart, scanned); scanned >= base.  Once lineStart lies before
    // base, head holds the line's first 255 bytes (or fewer, as far as they
    // were read).
    std::uint64_t lineStart = 0;
    std::uint64_t scanned = 0;
    bool lineHit = false;
    std::string head;
    // Shift JIS: an odd number of lead bytes stand right in front of base.
    bool oddLeadsBeforeBase = false;

    std::size_t index(std::uint64_t offset) const { return static_cast<std::size_t>(offset - base); }
};

RuleScanner::RuleScanner(std::string_view searchString, bool caseSensitive, SearchRules rules, std::size_t blockSize,
    ScanKernel kernel)
    : needle_(searchString), caseSensitive_(caseSensitive), rules_(rules), blockSize_(std::max<std::size_t>(blockSize, 1))
{
    if (canOccurInALine(needle_, rules_.anyLineEnd))
        finder_.emplace(needle_, caseSensitive, kernel,
            rules_.anyLineEnd ? NeedleFinder::LineEnds::Any : NeedleFinder::LineEnds::CarriageReturn);
    if (!rules_.utf8) {
        // Where the search string's own characters lie: a hit begins on a
        // boundary, so they lie there in the line too.
        std::size_t i = 0;
        while (i < needle_.size()) {
            if (isShiftJisLeadByte(static_cast<unsigned char>(needle_[i]))) {
                trailOffsets_.push_back(i + 1);
                i += 2;
            } else {
                i += 1;
            }
        }
        needleEndsOnBoundary_ = i == needle_.size();
    }
}

bool RuleScanner::isLineEnd(char byte) const
{
    return byte == kCarriageReturn || (rules_.anyLineEnd && byte == kLineFeed);
}

// The last line end in [begin, end), or nullptr.  With anyLineEnd it looks
// back in windows that double, as a line end is mostly near in text.
const char* RuleScanner::lastLineEnd(const char* begin, const char* end) const
{
    auto findLast = [](const char* from, const char* to, char byte) {
        return static_cast<const char*>(::memrchr(from, byte, static_cast<std::size_t>(to - from)));
    };
    if (!rules_.anyLineEnd)
        return begin < end ? findLast(begin, end, kCarriageReturn) : nullptr;
    std::size_t window = kLookBack;
    for (const char* to = end; to > begin; window *= 2) {
        const char* from = to - std::min<std::size_t>(window, static_cast<std::size_t>(to - begin));
        const char* cr = findLast(from, to, kCarriageReturn);
        const char* lf = findLast(from, to, kLineFeed);
        if (cr || lf)
            return std::max(cr ? cr : from, lf ? lf : from);
        to = from;
    }
    return nullptr;
}

// Moves the line the scan is in up to the line holding index `at`.
void RuleScanner::takeLineStartBefore(File& file, std::size_t at) const
{
    const std::size_t from = file.index(file.scanned);
    if (from >= at)
        return;
    if (const char* end = lastLineEnd(file.bytes + from, file.bytes + at)) {
        std::size_t lineStart = static_cast<std::size_t>(end - file.bytes) + 1;
        if (*end == kCarriageReturn && lineStart < file.fill && file.bytes[lineStart] == kLineFeed)
            ++lineStart;
        file.lineStart = file.base + lineStart;
        file.lineHit = false;
        file.scanned = file.base + std::max(lineStart, at);
        return;
    }
    file.scanned = file.base + at;
}

bool RuleScanner::isBoundary(const File& file, std::size_t at) const
{
    const unsigned char* bytes = unsignedBytes(file.bytes);
    if (rules_.utf8)
        return isUtf8Boundary(bytes, bytes + at, bytes + file.fill);
    std::size_t leads = 0;
    std::size_t i = at;
    while (i > 0 && isShiftJisLeadByte(bytes[i - 1])) {
        --i;
        ++leads;
    }
    bool odd = leads % 2 == 1;
    if (i == 0 && file.oddLeadsBeforeBase)
        odd = !odd;
    return !odd;
}

bool RuleScanner::fitsCharacters(const File& file, std::size_t at) const
{
    const std::size_t m = needle_.size();
    if (rules_.utf8)
        return isBoundary(file, at) && isBoundary(file, at + m);
    if (!needleEndsOnBoundary_ || !isBoundary(file, at))
        return false;
    // Letter case is folded in single-byte characters only.
    if (!caseSensitive_)
        for (std::size_t t : trailOffsets_)
            if (file.bytes[at + t] != needle_[t])
                return false;
    return true;
}

// The line handed on for the hit at `at` (see the class comment).
std::string_view RuleScanner::hitLine(const File& file, std::size_t at) const
{
    auto cutAtLineEnd = [&](const char* from, std::size_t size) {
        std::size_t n = 0;
        while (n < size && !isLineEnd(from[n]) && from[n] != kEndOfFile)
            ++n;
        return std::string_view(from, n);
    };
    const std::size_t m = needle_.size();
    if (file.base + at + m <= file.lineStart + kLineMax) {
        if (file.lineStart < file.base)
            return cutAtLineEnd(file.head.data(), file.head.size());
        const std::size_t start = file.index(file.lineStart);
        return cutAtLineEnd(file.bytes + start, std::min(file.fill, start + kLineMax) - start);
    }
    // The occurrence in the middle, the piece's ends moved onto character
    // boundaries, inwards.
    std::size_t start = at - (kLineMax - m) / 2;
    while (start < at && !isBoundary(file, start))
        ++start;
    std::string_view piece = cutAtLineEnd(file.bytes + start, std::min(file.fill, start + kLineMax) - start);
    std::size_t size = piece.size();
    if (size == kLineMax)
        while (start + size > at + m && !isBoundary(file, start + size))
            --size;
    return piece.substr(0, size);
}

bool RuleScanner::searchBlock(File& file, const OnHit& onHit) const
{
    const NeedleFinder& finder = *finder_;
    const std::size_t m = finder.size();
    const std::size_t searchEnd = file.last ? (file.fill >= m ? file.fill - m + 1 : 0) : file.end;
    while (file.tested < searchEnd) {
        std::size_t lineEnds = 0;
        const char* found = finder.find(file.bytes + file.tested, file.bytes + searchEnd, lineEnds);
        file.lineEnds += static_cast<std::int64_t>(lineEnds);
        if (found == nullptr) {
            file.tested = searchEnd;
            break;
        }
        const std::size_t at = static_cast<std::size_t>(found - file.bytes);
        if (*found == kEndOfFile)
            return false;
        // The search string holds no line end, so its first byte is none.
        file.tested = at + 1;
        takeLineStartBefore(file, at);
        if (file.lineStart > file.base + at || file.lineHit)
            continue; // begins with the LF of a CR LF, or the line had its hit
        if (!rules_.wholeLine && file.base + at + m > file.lineStart + kLineMax)
            continue;
        if (rules_.wholeCharacters && !fitsCharacters(file, at))
            continue;
        onHit(hitLine(file, at), file.lineEnds + 1);
        file.lineHit = true;
    }
    file.tested = std::max(file.tested, file.end);
    return !file.last;
}

// Drops what lies in front of the carry, keeping the line the scan is in
// known: its start, the line ends before it, and its first bytes.
void RuleScanner::retire(File& file) const
{
    const std::size_t drop = file.end > kLookBack ? file.end - kLookBack : 0;
    if (drop == 0)
        return;
    takeLineStartBefore(file, drop);
    if (file.lineStart >= file.base && file.lineStart < file.base + drop) {
        const std::size_t start = file.index(file.lineStart);
        file.head.assign(file.bytes + start, std::min(file.fill, start + kLineMax) - start);
    }
    if (!rules_.utf8)
        file.oddLeadsBeforeBase = !isBoundary(file, drop);
    std::memmove(file.bytes, file.bytes + drop, file.fill - drop);
    file.fill -= drop;
    file.tested -= drop;
    file.base += drop;
}

void RuleScanner::scan(const ReadBlock& read, const OnHit& onHit)
{
    if (!finder_)
        return;
    // One byte more than is read: the finder looks at the byte after the
    // bytes it searches for a CR LF.
    if (buffer_.size() != kCarry + blockSize_ + 1)
        buffer_.assign(kCarry + blockSize_ + 1, '\0');
    File file;
    file.bytes = buffer_.data();
    for (;;) {
        const std::size_t got = LineScanner::readBlock(read, file.bytes + file.fill, blockSize_);
        file.last = got < blockSize_;
        file.fill += got;
        file.bytes[file.fill] = '\0';
        file.end = file.last ? file.fill : (file.fill > kLineMax ? file.fill - kLineMax : 0);
        if (!searchBlock(file, onHit))
            return;
        retire(file);
    }
}

} // namespace merivand
