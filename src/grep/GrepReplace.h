#pragma once

#include "grep/GrepSearch.h"

namespace merivand {

// merivand-grep --replace: the files of options.paths walked as a search
// walks them, one at a time; each hit line printed as it would be with its
// matches replaced, or with --in-place each file with a hit written anew
// (replace/FileRewrite.h) and nothing printed but what could not be
// written, which fails the run.  Throws PatternError as searchFiles does.
GrepOutcome replaceInFiles(const GrepOptions& options, const HitPrinter& printer, GrepStreams& streams);

} // namespace merivand
