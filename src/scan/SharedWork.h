#pragma once

namespace merivand {

// Work on one file that the idle workers of an ordered scan take parts of
// (the pieces of a large file, PieceScan.h): offered on the scan's
// WorkBoard by the worker that scans the file, taken part by part by the
// others while they have nothing else to do.
class SharedWork {
public:
    virtual ~SharedWork() = default;
    // Whether a part is left to take.
    virtual bool hasPart() const = 0;
    // Takes the next part and does it on worker `worker`; false when none
    // was left.
    virtual bool takePart(unsigned worker) = 0;
};

} // namespace merivand
