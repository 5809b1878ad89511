#pragma once

#include "grep/GrepSearch.h"

namespace merivand {

// merivand-grep --replace: the files of options.paths walked as a search
// walks them, planned (and written) on options.threads threads; each hit
// line printed as it would be with its matches replaced, or with
// --in-place each file with a hit written anew (replace/FileRewrite.h),
// the left-over temporaries of killed runs removed from every folder
// walked, and nothing printed but what could not be written, which fails
// the run.  Output and messages come in the walk's order.  Throws
// PatternError as searchFiles does.
GrepOutcome replaceInFiles(const GrepOptions& options, const HitPrinter& printer, GrepStreams& streams);

} // namespace merivand
