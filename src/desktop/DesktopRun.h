#pragma once

#include "desktop/BackgroundSearch.h"
#include "desktop/DesktopRequest.h"
#include "desktop/ListedHit.h"

namespace merivand {

// The search of one desktop request, to run on the worker thread: the
// folder's files that the mask matches and, with Subfolders, the tree
// below it (platform/DirectoryWalk.h), each opened relative to its open
// directory and scanned by the run's scanner (scan/FileScanner.h), the
// hits handed to `found` as each is found, with the spans of their
// matches as the scan found them.  A file or folder that cannot
// be read is passed over and counted, a binary one (SkipBinary) too; a
// folder that cannot be opened at all fails with EInOutError, an invalid
// pattern with PatternError.  Writes no work file.
BackgroundSearch::Run desktopRun(const DesktopRequest& request);

} // namespace merivand
