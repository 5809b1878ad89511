#pragma once

#include "exclude/IgnoreFile.h"

#include <string>

namespace merivand {

// The ignore file `name` of the directory held open as `directoryFd`, or
// the one at the host path `path`: read when it is a regular file; an empty
// one when there is none or it cannot be read.  One in the tree is never
// read through a symbolic link (git reads none through one either); the
// repository's and the user's (Links::Followed) are.
enum class Links { NotFollowed, Followed };
IgnoreFile readIgnoreFileIn(int directoryFd, const char* name);
IgnoreFile readIgnoreFileAt(const std::string& path, Links links);

} // namespace merivand
