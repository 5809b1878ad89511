#pragma once

#include "platform/WalkFilter.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace merivand {

// A directory of the walk held open: what lies in it is opened relative
// to it, never by a path resolved again from the root.
class WalkedDirectory {
public:
    // `number`: the directory's place in the walk, one for each directory
    // opened (so that a worker knows when its file lies in another).
    WalkedDirectory(int fd, std::size_t number) : fd_(fd), number_(number) {}
    ~WalkedDirectory();
    WalkedDirectory(const WalkedDirectory&) = delete;
    WalkedDirectory& operator=(const WalkedDirectory&) = delete;
    int fd() const { return fd_; }
    std::size_t number() const { return number_; }

private:
    int fd_;
    std::size_t number_;
};

// The files merivand-grep searches, in the order it prints them: each PATH
// as given; a directory's entries sorted by their bytes, a subdirectory's
// files at its name's place (depth first), hidden ones included.  As with
// grep -r, a link met inside a directory is not followed (with
// followLinks, -R, it is, and a directory that leads back into one being
// walked is reported and passed over), a link named as a PATH is; inside a
// directory only regular files are searched (no devices, FIFOs or
// sockets), while a PATH of any kind is read ("-": the standard input).  Paths are host bytes; a
// file's printed path is its PATH, "/" and the names below it (without
// PATHs, "." is walked and its files are printed by their names below it).
//
// The tree may change while it is walked: every directory below a PATH is
// opened relative to its parent's open directory, without following a
// link unless followLinks, and a file relative to its directory's.
class GrepWalk {
public:
    struct File {
        std::string path; // as printed
        // The directory it is opened in, by `name`; none: opened by `path`
        // (a PATH).
        std::shared_ptr<const WalkedDirectory> directory;
        std::string name;
        // When not empty, this is no file but an error met on the way, to
        // be reported in its place: the message, without the program's name.
        std::string error;
        // The error is a warning only (a directory loop, as grep has it):
        // it does not make the exit status 2.
        bool warning = false;
        // The PATH "-": the standard input, printed as "(standard input)".
        bool standardInput = false;
    };

    // A `filter` (held, not owned) leaves out what it will of the names
    // below each PATH (platform/WalkFilter.h; a PATH itself is always
    // searched); without `hidden`, names beginning with "." below a PATH
    // are left out.
    GrepWalk(std::vector<std::string> paths, bool followLinks, WalkFilter* filter = nullptr, bool hidden = true);
    ~GrepWalk();

    // The next file (or error), or nothing once every PATH is done.
    std::optional<File> next();

    // Whether more than one file may be searched (more than one PATH, or a
    // directory among them): then hits carry their file names.
    static bool searchesSeveral(const std::vector<std::string>& paths);

private:
    struct Level;
    std::optional<File> startPath(const std::string& path);
    std::optional<File> enter(Level& level, const std::string& name, unsigned char type);
    std::optional<File> enterDirectory(int parent, const std::string& name, const std::string& path);
    bool isBeingWalked(dev_t device, ino_t inode) const;

    std::vector<std::string> paths_;
    std::size_t nextPath_ = 0;
    bool followLinks_;
    WalkFilter* filter_;
    bool hidden_;
    bool printedBare_; // no PATH given: paths below "." without "./"
    std::vector<Level> levels_;
    std::size_t directoriesOpened_ = 0;
};

// Opens `file` for reading: relative to its directory (held open as
// `directoryFd` in the calling thread's table of descriptors) without
// following a link (unless `followLinks`), or by its path.  -1 and errno when it cannot
// be, or when a file met inside a directory is no longer a regular file
// (ENOENT then: it was swapped since it was listed).
int openWalkedFile(const GrepWalk::File& file, int directoryFd, bool followLinks);

} // namespace merivand
