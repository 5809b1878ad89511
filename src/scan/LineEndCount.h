#pragma once

#include <cstddef>
#include <cstdint>

namespace merivand {

// Counts the line ends in bytes read one stretch after another: a CR, an LF
// right after it belonging to the line end, and with anyLineEnd an LF
// alone too; what the line reader counts, so that the lines of a file's
// pieces add up to the file's.
class LineEndCount {
public:
    explicit LineEndCount(bool anyLineEnd) : anyLineEnd_(anyLineEnd) {}

    // Counts the line ends in the next `size` bytes.
    void add(const char* bytes, std::size_t size);
    std::int64_t count() const { return count_; }

private:
    bool anyLineEnd_;
    bool afterCarriageReturn_ = false; // the last byte counted was a CR
    std::int64_t count_ = 0;
};

} // namespace merivand
