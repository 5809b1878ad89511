#pragma once

#include <set>
#include <string>
#include <string_view>

namespace merivand {

// What changed below a watched directory between two looks at it.  Paths
// are relative to the watched directory, in the host's bytes, names joined
// by '/' ("" is the directory itself).  A folder named here stands for
// everything below it: it appeared, vanished, was renamed, or could not be
// watched.
struct TreeChanges {
    // When set, nothing is known (the host dropped events, a limit was
    // reached, the directory itself moved): every file must be checked
    // again as if no watch had run.  `reason` says why, in the program's
    // words.
    bool everythingUnknown = false;
    std::string reason;
    // The files and folders that changed, appeared, vanished or were renamed.
    std::set<std::string> paths;

    // Whether what lies at `relativePath` may differ from before: nothing is
    // known, or it or a folder above it is named.
    bool mayHaveChanged(std::string_view relativePath) const;
};

// `folder` + "/" + `name`, or `name` alone below the watched directory.
std::string joinRelative(std::string_view folder, std::string_view name);

} // namespace merivand
