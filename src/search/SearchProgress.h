#pragma once

#include "run/SearchProgress.h"

namespace merivand {

// Watches a run of runSearch(ProgramState&, SearchRunInputs&) and may stop
// it, asked on the run's own thread at each of its checkpoints (StopToken):
// on one thread before it opens each listed file and before each read of a
// file's bytes; on several, before each file's hits are written and at
// least every 20 ms while they are awaited; either way also every 64
// directories that a walk finds without a file.  Either way a stop takes
// effect soon, also inside a huge file or one that never ends.  The main
// window does not watch this way: it runs the files' search on a thread of
// its own (SearchRunSteps, ProgressWatch::follow).
class SearchRunObserver {
public:
    virtual ~SearchRunObserver() = default;
    // True stops the run: the hits written so far are kept, the file being
    // read is closed, DataFile and JointFile are flushed and closed.
    virtual bool stopRequested(const SearchProgress& progress) = 0;
};

} // namespace merivand
