#pragma once

#include "platform/ShortString.h"

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace merivand {

// The names a file list holds for `directory` and `mask` (program bytes),
// read in one pass over the directory: regular files and links to regular
// files whose names the mask matches, each once per matching pattern,
// sorted ignoring ASCII case with ties by bytes.  Hidden names (a leading
// "."), names without a form in the code page, directories, FIFOs, sockets,
// devices and broken links are left out, and so are names whose full path
// (joinDirectoryAndName) would be longer than 255 bytes; nothing is ever
// opened but the directory.  A directory that cannot be read gives no names.
std::vector<ShortString> readFileNames(std::string_view directory, std::string_view mask);

// The subdirectory names of `directory` for the directory list: directories
// and links to directories, hidden names and names without a form in the
// code page left out, sorted as above.
std::vector<std::string> readSubdirectoryNames(std::string_view directory);

// The file system that holds `directory`, or nothing when it cannot be
// looked at.
std::optional<dev_t> deviceOf(std::string_view directory);

// The subdirectory names of `directory` that a walk of the tree enters:
// real directories on the file system `device`, sorted as above; links to
// directories, hidden names and names without a form in the code page left
// out.  Nothing when the directory cannot be listed or searched.
std::optional<std::vector<std::string>> readWalkedSubdirectoryNames(std::string_view directory, dev_t device);

} // namespace merivand
