#pragma once

#include "scan/NeedleFinder.h"
#include "scan/ScanKernel.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace merivand {

// The scan of one file for the search run: every line, as the reading rules
// cut it, in which the search string occurs, once per line, with its
// 1-based line number.  The result is exactly that of the loop
//     while not at end: read line; compare copy; count; test
// but the file is read in large blocks into one buffer that is reused from
// file to file, so memory does not grow with the size of a file, and the
// lines are only worked out where the search string turns up.
class LineScanner {
public:
    // Large enough that reading a file takes few calls of the host, small
    // enough that a block is still in the processor's cache when it is
    // searched right after being read (measured with bench/compare).
    static constexpr std::size_t kDefaultBlockSize = 64 * 1024;

    // Reads up to `size` bytes into `into`; 0 at the end of the file.
    using ReadBlock = std::function<std::size_t(char* into, std::size_t size)>;
    // One hit: the line as read (at most 255 bytes, not upper-cased) and its
    // number.  The bytes are valid during the call only.
    using OnHit = std::function<void(std::string_view line, std::int64_t lineNumber)>;

    // `searchString` as typed; in case-insensitive mode both it and the
    // lines are upper-cased for the comparison.  An empty one is never found
    // (the run refuses it before any scan); neither is one longer than a
    // line can be or one holding a CR or 0x1A, which no line holds.
    // `blockSize` is for tests that cut files at every possible place.
    LineScanner(std::string_view searchString, bool caseSensitive, std::size_t blockSize = kDefaultBlockSize,
        ScanKernel kernel = ScanKernel::Fastest);

    // Scans one file from its first byte to its end or its first 0x1A.
    void scan(const ReadBlock& read, const OnHit& onHit);

    // Reads `size` bytes into `into` unless the file ends first, so that a
    // short read of the host does not end a scan; the bytes read.
    static std::size_t readBlock(const ReadBlock& read, char* into, std::size_t size);

private:
    struct Block;
    void searchBlock(Block& block, const OnHit& onHit);

    std::optional<NeedleFinder> finder_; // empty when the string can never occur
    std::size_t blockSize_;
    std::vector<char> buffer_;
};

} // namespace merivand
