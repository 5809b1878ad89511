#pragma once

#include "grep/GrepOptions.h"
#include "scan/SearchRules.h"

#include <optional>
#include <sys/types.h>
#include <utility>

namespace merivand {

class GrepStreams;
class HitPrinter;

// What a search gave: whether a line was found, whether an error was
// reported on the way.
struct GrepOutcome {
    bool found = false;
    bool failed = false;
};

// The file merivand-grep's output goes to, when that is a regular file:
// it is not searched (it would read what it writes).
using OutputIdentity = std::optional<std::pair<dev_t, ino_t>>;

// The rules of merivand-grep's search, for its replace too: any line end,
// whole lines, whole characters, each file in its own encoding, binary
// files passed over, text in UTF-8; the pattern's options from `options`.
SearchRules grepRules(const GrepOptions& options);

// Searches the files of options.paths for options.pattern, in a run of the
// search engine over them (run/RunSearch.h, run/OperandWalk.h), and
// prints each file's hits, as `printer` forms them, in the walk's order
// (GrepSink.h),
// errors met on the way in their places (a file that cannot be read, a
// PATH that does not exist, a line that takes a pattern too much work:
// reported, and the search goes on).  Each file is read in its own
// encoding, binary ones passed over, lines ending at any line end and
// searched whole; hit lines come in UTF-8.  The process's code page must
// be UTF-8.  Throws PatternError for an invalid pattern before anything is
// searched.
GrepOutcome searchFiles(const GrepOptions& options, const HitPrinter& printer, GrepStreams& streams,
    OutputIdentity output = std::nullopt);

} // namespace merivand
