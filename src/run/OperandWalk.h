#pragma once

#include "platform/OpenDirectory.h"
#include "platform/WalkFilter.h"
#include "run/FileOpening.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

namespace merivand {

// The files of the paths named on a command line, in the order a
// command-line search prints them: each path as given; a directory's
// entries sorted by their bytes, a subdirectory's files at its name's place
// (depth first), hidden ones included.  As with grep -r, a link met inside
// a directory is not followed (with followLinks, -R, it is, and a
// directory that leads back into one being walked is given as a Loop and
// not entered again), a link named as a path is; inside a directory only
// regular files are searched (no devices, FIFOs or sockets), while a named
// path of any kind is read ("-": the standard input).  Paths and names are
// the host's bytes (the program's with the UTF-8 code page); a file's path
// is its named path, "/" and the names below it (without paths, "." is
// walked and its files are named by their names below it).
//
// The tree may change while it is walked: every directory below a named
// path is opened relative to its parent's open directory, without
// following a link unless followLinks, and a file relative to its
// directory's (openOperandFile).
class OperandWalk {
public:
    struct File {
        std::string path; // as named to the sink
        // The directory it is opened in, by `name`, and its number in the
        // walk (one for each directory opened); none: the file is a named
        // path.
        std::shared_ptr<const OpenDirectory> directory;
        std::size_t directoryNumber = 0;
        std::string name;
        // How it is opened; Failed and Loop are no file but what was met in
        // its place, to be told there.
        FileOpening opening;
    };

    // A `filter` (held, not owned) leaves out what it will of the names
    // below each path (platform/WalkFilter.h; a named path itself is always
    // searched); without `hidden`, names beginning with "." below a path
    // are left out.
    OperandWalk(std::vector<std::string> paths, bool followLinks, WalkFilter* filter = nullptr, bool hidden = true);
    ~OperandWalk();

    // The next file (or what stands in its place), or nothing once every
    // path is done.
    std::optional<File> next();

    // What the standard input is named, for the path "-".
    static constexpr const char* kStandardInput = "(standard input)";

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
    bool namedBare_; // no path given: paths below "." without "./"
    std::vector<Level> levels_;
    std::size_t directoriesOpened_ = 0;
};

// Opens the file `path` the walk gave with `opening`: relative to its
// directory (held open as `directoryFd` in the calling thread's table of
// descriptors) by `name` without following a link (unless `followLinks`),
// by its path, or the standard input.  -1 and errno when it cannot be (for
// Failed: its error; for Loop: ELOOP), or when a file met inside a
// directory is no longer a regular file (ENOENT then: it was swapped since
// it was listed).  `status`, when given, takes what the host says of the
// file opened, where it was asked (a file met inside a directory), else
// its st_mode stays 0.
int openOperandFile(const FileOpening& opening, const std::string& path, const std::string& name, int directoryFd,
    bool followLinks, struct stat* status = nullptr);

} // namespace merivand
