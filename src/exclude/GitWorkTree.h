#pragma once

#include <optional>
#include <string>

namespace merivand {

// The git work tree that holds a directory, as git finds it (libgit2): up
// from the directory, not across file systems, and only a repository the
// user may trust as git does (owned by the user or named safe in git's
// settings).  Paths are the host's, without a trailing "/".
struct GitWorkTree {
    std::string root;         // the work tree's top folder, links resolved
    std::string below;        // the directory's path below it ("" for the top itself)
    std::string infoExclude;  // the repository's info/exclude
    std::string excludesFile; // the user's core.excludesFile, or git's default for it
};

// Nothing when `hostDirectory` lies in no work tree (in a bare repository
// or a repository's own folder neither).
std::optional<GitWorkTree> findGitWorkTree(const std::string& hostDirectory);

} // namespace merivand
