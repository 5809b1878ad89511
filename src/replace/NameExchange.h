#pragma once

#include "replace/FileRewrite.h"

#include <functional>
#include <string>
#include <sys/stat.h>

namespace merivand {

// Gives the written temporary `temporary` the name `name` (both in the
// folder open as `directoryFd`) in place of the file open as `fd`, only
// while `name` is still that file and `unchanged` says it is as it was
// planned (asked of its status after the names are exchanged; its ctime
// is no test then, as the exchange itself sets it).  The two names are
// exchanged in one step (renameat2 RENAME_EXCHANGE) and the file taken
// out is checked after: when it is another (a file, link or directory put
// in its place), or it changed, the names are exchanged back, the
// temporary removed and Changed returned.  The old file, once checked, is
// removed; a run killed before that leaves it under the hidden temporary
// name, for the next run to remove (LeftOvers.h).
//
// What stays open: a process that holds the old file open and writes to it
// after the exchange writes to the file removed; a change that keeps the
// size and mtime, made after the caller's last look at the ctime, is not
// seen; between the exchange and the exchange back the name shows the new
// bytes for a moment.  Where the host cannot exchange names (a file
// system without it), the caller's check just before stands alone and
// the temporary is renamed over the name.
RewriteOutcome putInPlace(int directoryFd, const std::string& temporary, const std::string& name, int fd,
    const std::function<bool(const struct stat& now)>& unchanged);

// The moment between the caller's last check of a file and the exchange
// of the names: tests put a hook here that changes the file or swaps its
// name.  Nothing is installed in the program.
class ExchangeSeam {
public:
    using Hook = std::function<void(int directoryFd, const std::string& name)>;
    // Installs `hook` (an empty one removes it).  Not while a run goes on.
    static void install(Hook hook);
    // Tells the hook, when one is installed.
    static void reached(int directoryFd, const std::string& name);
};

} // namespace merivand
