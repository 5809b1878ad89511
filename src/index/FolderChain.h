#pragma once

#include <string_view>

namespace merivand {

// Opens the folder at `relativePath` (host bytes, names joined by '/')
// below the directory held open as `rootFd`, one name at a time relative
// to the folder opened before it, never following a link: a folder that
// another user swapped for a link anywhere on the way is not entered.
// Returns the new descriptor (O_RDONLY | O_DIRECTORY, close-on-exec), or
// -1 with errno (ELOOP or ENOTDIR where a name is no real folder).  ""
// opens the root once more.
int openFolderBelow(int rootFd, std::string_view relativePath);

// Opens the real folder `name` of the folder held open as `folderFd`
// without following a link; -1 with errno otherwise.
int openSubfolder(int folderFd, const char* name);

} // namespace merivand
