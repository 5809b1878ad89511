#pragma once

#include "platform/HostFile.h"

#include <vector>

namespace merivand {

struct WorkFilePaths;

// Refuses work-file paths that a search run must not use, by throwing a
// ProgramError that names the settings to fix: an empty path (the settings
// could not be read at start), or two paths naming one file, by their text
// or, for files that exist, by device and inode (as without any settings
// file, where all three are "ErrorError").  A folder of a work file that
// another user may change (it, or a folder above it) is refused with
// "access denied" (5).  Touches no file.
void requireUsableWorkFiles(const WorkFilePaths& paths);

} // namespace merivand
