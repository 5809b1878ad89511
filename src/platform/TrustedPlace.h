#pragma once

#include <string>
#include <string_view>

#include <sys/stat.h>

namespace merivand {

// The places the program writes in and starts programs from must be the
// user's: a folder another user may change could have a work file or the
// editor's link swapped for one of theirs, and a file another user may
// write could be read or changed by them meanwhile.  "Another user" is
// anybody but this user and root; a place open to its group counts as
// open to others (the group may hold other users).

// True when the entry, as (f)stat gave it, is this user's or root's and
// nobody else may write it.  A directory above the place itself may be
// open to all when it is sticky (as /tmp): there nobody may rename or
// remove what is not theirs.
bool isTrustedEntry(const struct stat& st, bool aboveThePlace = false);

// Refuses, with "access denied" (5) and a message that names it, the
// folder `hostFolder` (host encoding; empty is the current directory)
// unless it and every folder above it up to the root, by the path given
// and by the path the links in it lead to, are trusted entries.
void requireTrustedFolder(const std::string& hostFolder);

// The folder a file's host path lies in ("" for a bare name).
std::string folderOf(std::string_view hostPath);

} // namespace merivand
