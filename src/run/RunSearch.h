#pragma once

#include "run/SearchOutcome.h"
#include "run/SearchRequest.h"
#include "run/SearchSink.h"
#include "run/StopToken.h"

#include <cstddef>

namespace merivand {

// The search over a directory, for any front end: the chosen directory's
// files, then with rules.subfolders the tree below it depth first
// (platform/DirectoryWalk.h), or the request's operands in their order
// (run/OperandWalk.h), each file scanned line by line by the rules
// (scan/FileScanner.h) and its hits handed to `sink` in the run's order.
// Runs on the calling thread (a window starts it on a thread of its own),
// with request.threads - 1 more threads scanning files when asked for;
// nothing in it waits on a window or handles events.  Ends at the last
// file, at a stop of `stop` or at the first error, and returns how.
//
// The tree is untrusted: the chosen directory is held open from the start,
// each directory below is opened relative to its parent's open directory
// and each file relative to its directory's, so a directory swapped for a
// link meanwhile never leads out of the tree.  A file listed that is one
// of request.passOver is not scanned.  With rules.subfolders a
// subdirectory or a file that cannot be read (or vanished, or whose path is
// longer than the host opens by name) is passed over and counted, in the
// chosen directory too; without it such a file ends the run (Failed).
//
// With several threads the sink receives exactly what it receives with
// one, also when the run fails (the hits of the files before the failing
// one and those found in it before it failed) or is stopped (the first
// hits of what the whole run would have found, whole files' and the
// stopped file's up to a point).
SearchOutcome runSearch(const SearchRequest& request, SearchSink& sink, const StopToken& stop = {});

// The threads a run on this machine scans with: one per processor, at most 16.
unsigned defaultSearchThreads();

// The open files a run on `threads` threads may hold at once: with
// Subfolders, the directory of each file in flight.  A run under a lower
// limit keeps fewer files in flight.  A program raises its limit and grows
// its descriptor table to this at its start (platform/ProcessLimits.h).
std::size_t openFilesOfARun(unsigned threads);

} // namespace merivand
