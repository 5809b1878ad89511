#pragma once

#include "exclude/IgnoreFile.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace merivand {

// The ignore files that apply in the folder a walk is in, and what they say
// of its names.  Inside a git work tree: the ".gitignore" of every folder
// from the work tree's top down, the repository's info/exclude and the
// user's core.excludesFile, with git's order of precedence (the deepest
// folder's file first, those two last); and, inside or outside git, the
// ".ignore" files (the same rules), from the chosen directory down (from
// the work tree's top in git), each before every git file.  ".git" itself,
// file or folder, is always left out.  A repository inside the tree (a
// submodule, another clone) is walked by the rules of the one that holds
// the chosen directory.  The patterns decide whether or not git tracks a
// file, as ripgrep reads them.  Names are host bytes.
class IgnoreStack {
public:
    // Starts on the chosen directory, `hostDirectory`, held open as
    // `directoryFd`.
    IgnoreStack(const std::string& hostDirectory, int directoryFd);

    // The walk has entered the folder `hostName`, held open as
    // `directoryFd`, `depth` folders below the chosen directory (> 0).
    void enter(std::size_t depth, std::string_view hostName, int directoryFd);
    // The walk is back in the folder it entered last `depth` folders below
    // the chosen directory.
    void returnTo(std::size_t depth);

    // Whether the file or folder `hostName` of the folder entered last is
    // left out.
    bool ignores(std::string_view hostName, bool folder) const;

    // Whether the chosen directory lies in a git work tree.
    bool inGit() const { return inGit_; }

private:
    struct Level {
        std::size_t start; // where the level's paths begin in prefix_
        std::size_t parts; // how many parts of a path lie above it
        IgnoreFile git;
        IgnoreFile dot;
    };
    void push(int directoryFd);
    void push(const std::string& hostPath);
    // prefix_ changed: its parts anew.
    void splitPrefix();

    bool inGit_ = false;
    std::size_t chosen_ = 0;    // the chosen directory's level
    std::vector<Level> levels_; // from the top one down
    std::string prefix_;        // the path of the folder entered last below the top level, with a "/" after it
    std::size_t prefixParts_ = 0;                 // how many parts prefix_ has
    mutable std::vector<std::string_view> parts_; // of the path judged: prefix_'s parts, then the name
    IgnoreFile infoExclude_;
    IgnoreFile excludesFile_;
};

} // namespace merivand
