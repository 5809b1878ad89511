#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace merivand {

// Lines that a list shows without holding them: found while a reader goes
// through them (on a thread of its own), and read again when they are
// drawn.  Lines are numbered from 0; a line's bytes are those a list would
// keep of it (up to its first 0x00 byte).  Every member may be called from
// any thread while the lines are still being found.
class LineSource {
public:
    virtual ~LineSource() = default;

    // Lines found so far, the count only growing; the last of them may be
    // one whose start has been found and not yet its end.
    virtual std::int64_t lineCount() const = 0;
    // Whether a line found has been read to its end: until then its bytes
    // are those found so far, or fewer.
    virtual bool lineEnded(std::int64_t line) const = 0;
    // True once every line of the source has been found (or the reading
    // failed: rethrowFailure() then raises what it met).
    virtual bool complete() const = 0;
    // Raises the error the reading met, if it met one.
    virtual void rethrowFailure() const = 0;
    // The first line found with the most bytes, or -1 while there is none.
    virtual std::int64_t longestLine() const = 0;
    // The bytes of line `line` as found (0 for a line not found).
    virtual std::uint64_t lineLength(std::int64_t line) const = 0;
    // Up to `count` of its bytes from byte `from` on, as they are read now:
    // fewer, or none, where the source holds fewer now.
    virtual std::string lineBytes(std::int64_t line, std::uint64_t from, std::size_t count) const = 0;
};

} // namespace merivand
