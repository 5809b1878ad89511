#include "scan/LineScanner.h"

#include "scan/ByteCount.h"
#include "scan/TextRules.h"

#include <algorithm>
#include <cstring>

namespace merivand {

namespace {

// An occurrence must lie wholly among the first kLineMax bytes of its line.
// How far back from an occurrence its line's start is looked for: when no
// CR lies within the 256 bytes in front of it, the line began too early for
// the occurrence to lie within its first 255 bytes.
constexpr std::size_t kLookBack = kLineMax + 1;
// Bytes kept in front of each new block: the look-back of the occurrences
// still to be tested and the 255 bytes at the end that were not tested yet
// because the line bytes after them had not been read.
constexpr std::size_t kCarry = kLookBack + kLineMax;

bool canOccur(std::string_view searchString)
{
    return !searchString.empty() && searchString.size() <= kLineMax
        && searchString.find(kCarriageReturn) == std::string_view::npos
        && searchString.find(kEndOfFile) == std::string_view::npos;
}

const char* findByte(const char* begin, const char* end, char byte)
{
    return static_cast<const char*>(std::memchr(begin, byte, static_cast<std::size_t>(end - begin)));
}

const char* findLastByte(const char* begin, const char* end, char byte)
{
    return static_cast<const char*>(::memrchr(begin, byte, static_cast<std::size_t>(end - begin)));
}

} // namespace

// The buffer of the file being scanned and where the scan stands in it.
// Offsets are indices into the buffer; the buffer's first byte is the
// file's first byte until the first block is retired.
struct LineScanner::Block {
    char* bytes = nullptr;
    std::size_t fill = 0;     // bytes [0, fill) as read; the first 0x1A, once found, cuts them there
    std::size_t tested = 0;   // occurrences at offsets < tested have been dealt with
    std::size_t end = 0;      // occurrences at offsets < end can be tested now
    std::size_t counted = 0;  // the CRs in front of offset `counted` are in crsBefore
    std::int64_t crsBefore = 0;
    bool skipLine = false;    // the rest of the line at `tested` holds no new hit
    bool atFileStart = true;  // offset 0 is the file's first byte
    bool last = false;        // fill is the end of the file (or its first 0x1A)
};

LineScanner::LineScanner(std::string_view searchString, bool caseSensitive, std::size_t blockSize, ScanKernel kernel)
    : blockSize_(std::max<std::size_t>(blockSize, 1))
{
    if (canOccur(searchString))
        finder_.emplace(searchString, caseSensitive, kernel);
}

// Fills a whole block unless the file ends first, so that a short read of
// the host does not end the scan.
std::size_t LineScanner::readBlock(const ReadBlock& read, char* into)
{
    std::size_t got = 0;
    while (got < blockSize_) {
        std::size_t n = read(into + got, blockSize_ - got);
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

void LineScanner::scan(const ReadBlock& read, const OnHit& onHit)
{
    if (!finder_)
        return;
    if (buffer_.size() != kCarry + blockSize_)
        buffer_.assign(kCarry + blockSize_, '\0');

    Block block;
    block.bytes = buffer_.data();
    for (;;) {
        char* fresh = block.bytes + block.fill;
        std::size_t got = readBlock(read, fresh);
        if (got < blockSize_)
            block.last = true;
        block.fill += got;

        // Until the end of the file, the last 255 bytes wait for the next
        // block: a hit there may need line bytes that are not read yet.
        block.end = block.last ? block.fill : (block.fill > kLineMax ? block.fill - kLineMax : 0);
        searchBlock(block, onHit);
        if (block.last)
            return;

        // Retire what lies in front of the carry: count its CRs, then move
        // the carry to the front of the buffer.
        if (block.counted < block.end) {
            block.crsBefore += static_cast<std::int64_t>(countByte(block.bytes + block.counted, block.bytes + block.end, kCarriageReturn));
            block.counted = block.end;
        }
        std::size_t drop = block.end > kLookBack ? block.end - kLookBack : 0;
        if (drop > 0) {
            std::memmove(block.bytes, block.bytes + drop, block.fill - drop);
            block.fill -= drop;
            block.tested -= drop;
            block.counted -= drop;
            block.atFileStart = false;
        }
    }
}

// Tests the occurrences at offsets [tested, end).  An occurrence is a hit
// when it lies within the first 255 bytes of its line; after a hit, or once
// the line is known to hold none, the scan moves on to the line's end.
void LineScanner::searchBlock(Block& block, const OnHit& onHit)
{
    const NeedleFinder& finder = *finder_;
    const std::size_t m = finder.size();
    char* const bytes = block.bytes;
    // The last offset at which the search string still fits in the bytes read.
    const std::size_t searchEnd = block.last ? (block.fill >= m ? std::min(block.end, block.fill - m + 1) : 0) : block.end;

    // Nothing from the first 0x1A on is a byte of the file.  The finder and
    // the skip over a line's rest look for it as they go.
    auto endFileAt = [&](std::size_t at) {
        block.fill = block.end = block.tested = block.counted = at;
        block.last = true;
    };

    while (block.tested < block.end) {
        if (block.skipLine) {
            const char* lineEnd = findByte(bytes + block.tested, bytes + block.fill, kCarriageReturn);
            const char* skipEnd = lineEnd ? lineEnd : bytes + block.fill;
            if (const char* stop = findByte(bytes + block.tested, skipEnd, kEndOfFile)) {
                endFileAt(static_cast<std::size_t>(stop - bytes));
                return;
            }
            block.tested = static_cast<std::size_t>(skipEnd - bytes);
            if (lineEnd == nullptr)
                return; // the line goes on into the next block
            block.skipLine = false;
            continue;
        }
        if (block.tested >= searchEnd)
            break;
        // The finder counts the CRs it passes; those of bytes skipped since
        // are counted first.
        if (block.counted < block.tested) {
            block.crsBefore += static_cast<std::int64_t>(countByte(bytes + block.counted, bytes + block.tested, kCarriageReturn));
            block.counted = block.tested;
        }
        std::size_t crs = 0;
        const char* found = finder.find(bytes + block.tested, bytes + searchEnd, crs);
        block.crsBefore += static_cast<std::int64_t>(crs);
        if (found == nullptr) {
            block.counted = searchEnd;
            break;
        }
        const std::size_t at = static_cast<std::size_t>(found - bytes);
        if (*found == kEndOfFile) {
            endFileAt(at);
            return;
        }
        block.counted = at;

        // The start of the line holding the occurrence: after the last CR in
        // front of it, and after one LF right behind that CR.
        std::size_t lineStart;
        const std::size_t lookFrom = at > kLookBack ? at - kLookBack : 0;
        if (const char* cr = findLastByte(bytes + lookFrom, found, kCarriageReturn)) {
            lineStart = static_cast<std::size_t>(cr - bytes) + 1;
            if (bytes[lineStart] == kLineFeed)
                ++lineStart;
            if (lineStart > at) {
                // The occurrence begins with the LF of a line end; the next
                // line may still hold one.
                block.tested = at + 1;
                continue;
            }
        } else if (lookFrom == 0 && block.atFileStart) {
            lineStart = 0;
        } else {
            block.tested = at; // the line began too early for a hit here
            block.skipLine = true;
            continue;
        }
        if (at + m > lineStart + kLineMax) {
            block.tested = at; // past the first 255 bytes of its line
            block.skipLine = true;
            continue;
        }

        // No CR lies between the line's start and the occurrence, so the
        // CRs in front of the occurrence are those in front of the line.
        const std::size_t lineLimit = std::min(block.fill, lineStart + kLineMax);
        // The bytes after the occurrence have not been looked at for 0x1A.
        const char* lineEnd = findByte(bytes + lineStart, bytes + lineLimit, kCarriageReturn);
        if (const char* stop = findByte(bytes + at + m, lineEnd ? lineEnd : bytes + lineLimit, kEndOfFile))
            lineEnd = stop;
        const std::size_t lineSize = (lineEnd ? static_cast<std::size_t>(lineEnd - bytes) : lineLimit) - lineStart;
        onHit(std::string_view(bytes + lineStart, lineSize), block.crsBefore + 1);
        block.tested = at;
        block.skipLine = true;
    }
    block.tested = std::max(block.tested, block.end);
}

} // namespace merivand
