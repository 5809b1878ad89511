#include "scan/LineScanner.h"

#include "scan/BlockCarry.h"
#include "scan/ByteCount.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <optional>
#include <string_view>

namespace merivand {

namespace {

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

    // Where the scan stands is always within the bytes read, and the CRs
    // are counted no further than the scan has come.
    void checkInvariants() const
    {
        assert(end <= fill && tested <= fill);
        assert(counted <= tested);
        assert(!last || end == fill);
        assert(crsBefore >= 0);
    }

    // Nothing from the first 0x1A on is a byte of the file.
    void endFileAt(std::size_t at)
    {
        fill = end = tested = counted = at;
        last = true;
    }

    // Moves `tested` over the rest of its line, up to the CR that ends it,
    // and ends the file at a 0x1A on the way.  False when the line goes on
    // past the bytes read or the file ended: nothing more in this block.
    bool skipRestOfLine();
    // The start of the line holding the occurrence at `at`: after the last
    // CR in front of it and one LF right behind that CR (past `at` when the
    // occurrence begins with that LF).  None when the line began too early
    // for the occurrence to lie within its first kLineMax bytes.
    std::optional<std::size_t> lineStartOf(std::size_t at) const;
    // The line from `lineStart` that holds the occurrence at `at`, as it is
    // read: up to its CR, its first kLineMax bytes, or a 0x1A after the
    // occurrence, whichever comes first.
    std::string_view lineOf(std::size_t lineStart, std::size_t at, std::size_t size) const;
};

bool LineScanner::Block::skipRestOfLine()
{
    const char* lineEnd = findByte(bytes + tested, bytes + fill, kCarriageReturn);
    const char* skipEnd = lineEnd ? lineEnd : bytes + fill;
    if (const char* stop = findByte(bytes + tested, skipEnd, kEndOfFile)) {
        endFileAt(static_cast<std::size_t>(stop - bytes));
        return false;
    }
    tested = static_cast<std::size_t>(skipEnd - bytes);
    if (lineEnd == nullptr)
        return false; // the line goes on into the next block
    skipLine = false;
    return true;
}

std::optional<std::size_t> LineScanner::Block::lineStartOf(std::size_t at) const
{
    const std::size_t lookFrom = at > kLookBack ? at - kLookBack : 0;
    if (const char* cr = findLastByte(bytes + lookFrom, bytes + at, kCarriageReturn)) {
        std::size_t lineStart = static_cast<std::size_t>(cr - bytes) + 1;
        if (bytes[lineStart] == kLineFeed)
            ++lineStart;
        return lineStart;
    }
    if (lookFrom == 0 && atFileStart)
        return 0;
    return std::nullopt;
}

std::string_view LineScanner::Block::lineOf(std::size_t lineStart, std::size_t at, std::size_t size) const
{
    const std::size_t lineLimit = std::min(fill, lineStart + kLineMax);
    // The bytes after the occurrence have not been looked at for 0x1A.
    const char* lineEnd = findByte(bytes + lineStart, bytes + lineLimit, kCarriageReturn);
    if (const char* stop = findByte(bytes + at + size, lineEnd ? lineEnd : bytes + lineLimit, kEndOfFile))
        lineEnd = stop;
    const std::size_t lineSize = (lineEnd ? static_cast<std::size_t>(lineEnd - bytes) : lineLimit) - lineStart;
    return std::string_view(bytes + lineStart, lineSize);
}

LineScanner::LineScanner(std::string_view searchString, bool caseSensitive, std::size_t blockSize, ScanKernel kernel)
    : blockSize_(std::max<std::size_t>(blockSize, 1))
{
    if (canOccurInALine(searchString, false))
        finder_.emplace(searchString, caseSensitive, kernel);
}

std::size_t LineScanner::readBlock(const ReadBlock& read, char* into, std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        std::size_t n = read(into + got, size - got);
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
        std::size_t got = readBlock(read, fresh, blockSize_);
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
    block.checkInvariants();
    const NeedleFinder& finder = *finder_;
    const std::size_t m = finder.size();
    char* const bytes = block.bytes;
    // The last offset at which the search string still fits in the bytes read.
    const std::size_t searchEnd = block.last ? (block.fill >= m ? std::min(block.end, block.fill - m + 1) : 0) : block.end;

    while (block.tested < block.end) {
        if (block.skipLine) {
            if (!block.skipRestOfLine())
                return;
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
            block.endFileAt(at);
            return;
        }
        block.counted = at;

        const std::optional<std::size_t> lineStart = block.lineStartOf(at);
        if (lineStart && *lineStart > at) {
            // The occurrence begins with the LF of a line end; the next line
            // may still hold one.
            block.tested = at + 1;
            continue;
        }
        // No CR lies between the line's start and the occurrence, so the CRs
        // in front of the occurrence are those in front of the line.
        if (lineStart && at + m <= *lineStart + kLineMax)
            onHit(block.lineOf(*lineStart, at, m), block.crsBefore + 1);
        block.tested = at; // a hit, or past the first 255 bytes of its line
        block.skipLine = true;
    }
    block.tested = std::max(block.tested, block.end);
    block.checkInvariants();
}

} // namespace merivand
