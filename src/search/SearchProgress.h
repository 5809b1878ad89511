#pragma once

#include "run/SearchProgress.h"

namespace merivand {

// Watches a search run and may stop it.  On one thread the run asks before
// it opens each listed file and before each read of a file's bytes; on
// several, before each file's hits are written and at least every 20 ms
// while they are awaited; either way also every 64 directories that a walk
// finds without a file.  Either way a stop takes effect soon, also inside
// a huge file or one that never ends.
// The run itself never waits on the watcher: what it does between two
// questions (show progress, handle the window's events) is its own.
class SearchRunObserver {
public:
    virtual ~SearchRunObserver() = default;
    // True stops the run: the hits written so far are kept, the file being
    // read is closed, DataFile and JointFile are flushed and closed.
    virtual bool stopRequested(const SearchProgress& progress) = 0;
};

} // namespace merivand
