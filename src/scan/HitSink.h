#pragma once

#include "scan/Hit.h"

namespace merivand {

// Where a scan hands its hits, and the one voice that ends a scan early:
// its answers.  A scan that hears false, from either question, returns at
// once and hands over nothing more: no exception carries a stop.  (An error
// of the host's reading or writing is no stop: it is thrown as ever.)
class HitSink {
public:
    virtual ~HitSink() = default;

    // One hit line (Hit.h: its number, offset, bytes and the spans of its
    // matches; valid during the call only).  False: stop the scan.
    virtual bool hit(const Hit& hit) = 0;

    // Asked before each read of the file's bytes.  False: stop the scan
    // there (a stop requested, the run given up).
    virtual bool mayRead() { return true; }
};

} // namespace merivand
