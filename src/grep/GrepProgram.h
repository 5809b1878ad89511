#pragma once

#include "grep/GrepSearch.h"

#include <string>
#include <vector>

namespace merivand {

class GrepStreams;

// Where merivand-grep's output goes, as the program finds it at its start.
struct GrepTerminal {
    bool outputIsTerminal = false; // --color=auto colours then
    OutputIdentity output;         // the regular file the output goes to, if it does
};

// merivand-grep with `arguments` (those after the program's name): its
// exit status, 0 when a line was found, 1 when none was, 2 after an error
// (a fault of the command line, an invalid pattern, a PATH missing, a file
// that could not be read: the search goes on after the last ones).
// Messages go to streams.err as "merivand-grep: ...".  Sets the process's
// code page to UTF-8.
int runGrep(const std::vector<std::string>& arguments, GrepStreams& streams, const GrepTerminal& terminal = {});

} // namespace merivand
