#pragma once

#include <string>
#include <string_view>

namespace merivand {

// The hidden temporary a file's new bytes are written to before they take
// its name: ".NAME.merivand-PID-COUNT~", beside it.  A run that is killed
// leaves it behind; the next run that writes a file in that folder
// removes it (merivand-grep --in-place: the next that walks the folder).
std::string temporaryNameFor(std::string_view name);

// Removes from the folder open as `directoryFd` the temporaries of runs
// that are no longer running: regular files of the user's own named as
// temporaryNameFor names them whose process is gone.  Returns how many.
int removeLeftOvers(int directoryFd);

} // namespace merivand
