#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace merivand {

// The bytes of a file with each line cut after its first `keep` bytes: the
// rest of a line is left out up to its line end (CR, and with anyLineEnd
// LF too), which is kept, as is a 0x1A, where a scan ends the file.  A
// scan of a file in another encoding than the program's reads it so:
// without WholeLine only a line's first 255 bytes in the program's code
// page are searched, which no character of the file takes more than four
// bytes for, and a line is then held whole no longer than that.
class LineHeads {
public:
    using ReadBlock = std::function<std::size_t(char* into, std::size_t size)>;

    LineHeads(std::size_t keep, bool anyLineEnd) : keep_(keep), anyLineEnd_(anyLineEnd) {}

    // Starts on the next file, whose bytes come from `read` (which may give
    // a stop value, handed on as it comes).
    void start(ReadBlock read);
    // Up to `size` bytes of the cut lines into `into`; 0 at the end.
    std::size_t read(char* into, std::size_t size);
    // Where the byte at `offset` of the cut lines lies in the file's.
    std::uint64_t offsetInFile(std::uint64_t offset) const;

private:
    bool isLineEnd(char byte) const;

    std::size_t keep_;
    bool anyLineEnd_;
    ReadBlock source_;
    std::vector<char> block_;
    std::size_t begin_ = 0, end_ = 0; // block_[begin_, end_) is read and not yet handed on
    std::size_t inLine_ = 0;          // bytes of the current line handed on
    std::uint64_t handedOn_ = 0;      // bytes handed on so far
    std::uint64_t leftOut_ = 0;       // bytes left out so far
    // Where the bytes left out end in the cut lines, and how many were left
    // out up to there, for each line that was cut.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> cuts_;
};

} // namespace merivand
