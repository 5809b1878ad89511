#pragma once

#include "run/SearchOutcome.h"
#include "run/SearchSink.h"
#include "scan/OrderedScan.h"

#include <cstdint>
#include <exception>
#include <string_view>

namespace merivand {

struct ProgramState;

// Where a run's hits go, on one thread and on several: DataFile takes each
// hit's line, JointFile its location, each ended by CR LF.  Hits come
// formed already (formHit, on the scanning threads), several at a time.
class WorkFileSink : public SearchSink {
public:
    explicit WorkFileSink(ProgramState& state) : state_(state) {}

    void form(const SearchedFile& file, const Hit& hit, FormedHits& into) const override
    {
        formHit(file.path, hit.line, hit.lineNumber, into);
    }
    void deliver(const SearchedFile&, const FormedHits& hits) override { write(hits); }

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

// DataFile and JointFile of `state`'s paths, checked (two of them naming
// one file, or empty: ProgramError), bound with PointerFile and opened for
// a run's hits.  Both are emptied on threads of their own while the run
// starts; the first write to each waits for it.  When DataFile cannot be
// opened, JointFile is left empty (or its own failure, which came first,
// is the one reported).
void openWorkFiles(ProgramState& state);

// After a run into them: DataFile and JointFile flushed and closed; for a
// run that failed, its error thrown with both left open (abandonRun).
void closeWorkFiles(ProgramState& state, const SearchOutcome& outcome);

// A run abandoned by `failure` leaves DataFile and JointFile open, holding
// on disk the whole 128-byte buffers of what was written to them.  A
// failure of that write would have come before the run's own error had the
// lines gone out 128 bytes at a time, so it is the one thrown.
[[noreturn]] void abandonRun(ProgramState& state, std::exception_ptr failure);

} // namespace merivand
