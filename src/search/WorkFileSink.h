#pragma once

#include "scan/OrderedScan.h"

#include <cstdint>
#include <string_view>

namespace merivand {

struct ProgramState;

// Where a run's hits go, on one thread and on several: DataFile takes each
// hit's line, JointFile its location, each ended by CR LF.  Hits come
// formed already (formHit), several at a time.
class WorkFileSink {
public:
    explicit WorkFileSink(ProgramState& state) : state_(state) {}

    // Forms the hit in line `lineNumber` of the file at `path` as the work
    // files hold it and adds it to `hits`.
    static void formHit(std::string_view path, std::string_view line, std::int64_t lineNumber, OrderedScan::Hits& hits);

    // Writes `hits`.  The work files' disk
    // blocks go out at the same points as with each hit's line and location
    // written in turn, also when a write fails (EInOutError, as ever).
    void write(const OrderedScan::Hits& hits);

private:
    ProgramState& state_;
};

} // namespace merivand
