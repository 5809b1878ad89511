#pragma once

#include "platform/OpenDirectory.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace merivand {

// A file below a folder held open: its own folder, opened from `root`
// one name at a time without following a link, and its name there (host
// bytes).  Nothing is reached by a path resolved again from the root of
// the file system, so a folder of the tree swapped for a link meanwhile
// leads nowhere else.
struct FileBelow {
    std::shared_ptr<const OpenDirectory> folder;
    std::string name;
};

// The file `relative` ("/" between names, program bytes) below `root`;
// none, errno set, when a folder on the way is not (or no longer) a real
// folder or cannot be opened, or the path climbs out ("..", "." or an
// empty name).
std::optional<FileBelow> fileBelow(const std::shared_ptr<const OpenDirectory>& root, std::string_view relative);

} // namespace merivand
