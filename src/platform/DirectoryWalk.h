#pragma once

#include "platform/OpenDirectory.h"
#include "platform/ShortString.h"
#include "platform/WalkFilter.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace merivand {

struct WalkedDirectory;

// The subdirectories below one directory, depth first: each directory is
// followed by the whole tree below it before its next sibling, siblings in
// the directory list's order.  Hidden directories (unless a filter lists
// hidden names), links to directories and directories on another file
// system than the top one are not entered.
// Directories are listed as they are reached, so what is held is one list
// of names per level on the way down, however large the tree.  All texts
// are program code-page bytes.  Each directory is read once, for its
// subdirectories and its files together.
//
// The tree may change while it is walked: every directory below the top is
// opened relative to its parent's open directory, without following a
// link, and listed through that descriptor, which it hands on for its
// files.  A directory swapped for a link since its parent was listed is
// not entered, as links never are; one that another file system was
// mounted on since is passed over and counted.
class DirectoryWalk {
public:
    // One directory of the walk: its full path, the directory held open and
    // the names the file list lists for it with the walk's mask (listFiles),
    // to be opened relative to it.
    struct Directory {
        std::string path;
        std::shared_ptr<const OpenDirectory> open;
        std::vector<ShortString> fileNames;
        // Its files and subdirectories left out for their names alone
        // (FileListing::leftOut), which the walk cannot search.
        std::vector<std::string> leftOut;
    };

    // Lists the top directory's subdirectories; a top that cannot be read
    // has none (the caller reports it for itself).  The files of the
    // directories below are listed with `mask`.  A `filter` (held, not
    // owned) is told of the top and of each directory as it is read, and
    // leaves out what it will of their names (platform/WalkFilter.h): a
    // folder it leaves out is not entered.  It may have hidden names
    // walked and listed too.
    DirectoryWalk(const std::string& top, std::string mask, WalkFilter* filter = nullptr);
    // The same below the top directory held open as `open` (the file list's
    // listed directory, say), which it never opens by its path: it reads
    // the top through a description of its own (OpenDirectory::again).
    DirectoryWalk(const std::string& top, std::shared_ptr<const OpenDirectory> open, std::string mask,
                  WalkFilter* filter = nullptr);

    // The next directory, or nothing once the tree is done.  A directory
    // that cannot be listed or searched is not given: it is passed over and
    // counted, the tree below it with it: so is one whose path is longer
    // than the host opens by name (4,096 bytes), but no shorter one for its
    // length.  A directory that cannot be opened for want of descriptors
    // (the process's limit reached) raises "too many open files" (4)
    // instead, as the constructor does for the top.
    std::optional<Directory> next();

    // Directories passed over so far because they could not be read.
    std::size_t skipped() const { return skipped_; }
    // The top's subdirectories left out for their names alone, as
    // Directory::leftOut holds them.
    const std::vector<std::string>& leftOutAtTop() const { return leftOutAtTop_; }

    // The top directory, held open; nullptr when it could not be opened.
    const std::shared_ptr<const OpenDirectory>& top() const { return top_; }

private:
    struct Level {
        std::string directory;
        std::shared_ptr<const OpenDirectory> open;
        std::vector<std::string> subdirectories;
        std::size_t nextIndex = 0;
    };
    // Leaves out what the filter leaves out of the directory just read.
    void sift(std::size_t depth, const std::string& path, const OpenDirectory& open, WalkedDirectory& walked);

    std::string mask_;
    WalkFilter* filter_;
    std::shared_ptr<const OpenDirectory> top_;
    std::vector<Level> levels_;
    dev_t device_ = 0;
    std::size_t skipped_ = 0;
    std::vector<std::string> leftOutAtTop_;
};

} // namespace merivand
