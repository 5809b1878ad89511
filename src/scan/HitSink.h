#pragma once

#include <cstdint>
#include <string_view>

namespace merivand {

// Where a scan hands its hits, and the one voice that ends a scan early:
// its answers.  A scan that hears false, from either question, returns at
// once and hands over nothing more: no exception carries a stop.  (An error
// of the host's reading or writing is no stop: it is thrown as ever.)
class HitSink {
public:
    virtual ~HitSink() = default;

    // One hit: the line as the scan hands it on (at most 255 bytes, not
    // upper-cased; valid during the call only) and its 1-based number.
    // False: stop the scan.
    virtual bool hit(std::string_view line, std::int64_t lineNumber) = 0;

    // Asked before each read of the file's bytes.  False: stop the scan
    // there (a stop requested, the run given up).
    virtual bool mayRead() { return true; }
};

} // namespace merivand
