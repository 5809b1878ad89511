#pragma once

#include "desktop/BackgroundSearch.h"
#include "desktop/DesktopRequest.h"
#include "desktop/ListedHit.h"

namespace merivand {

// The search of one desktop request, to run on the worker thread: the
// program's search run (run/RunSearch.h) on the request's folder, mask,
// string and rules, on as many threads as the machine has (at most 16),
// its hits handed to `found` as the run delivers them, with the spans of
// their matches as the scan found them, and what it passed over once it
// has ended.  A stop of the window's reaches the run at its checkpoints.
// A run that failed (a folder or file that cannot be read without
// Subfolders, an invalid pattern) throws its error after the hits found
// before it.  Writes no work file.
BackgroundSearch::Run desktopRun(const DesktopRequest& request);

} // namespace merivand
