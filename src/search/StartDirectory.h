#pragma once

#include <string>
#include <string_view>

namespace merivand {

// The text the search window's start directory is restored from when the
// command line names a directory (program bytes): that directory, followed
// by the last component of `defaultDir` when it is a mask ("/src/*.c"
// keeps "*.c"), so that the mask the settings give applies wherever the
// program is opened.
std::string startDirectoryText(std::string_view defaultDir, std::string_view directory);

} // namespace merivand
