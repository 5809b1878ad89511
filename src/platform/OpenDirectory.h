#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace merivand {

// One directory held open, so that what lies in it is opened relative to it
// and never by a path resolved again from the root: another user who swaps
// a directory of the tree for a link to elsewhere, between its listing and
// its opening, finds the walk still in the directory it listed.  Shared by
// the walk and by the files of the directory that a run still has to open.
class OpenDirectory {
public:
    // The directory a program-code-page path names, links followed (the
    // chosen directory may be reached through one); nullptr when it cannot
    // be opened.
    static std::shared_ptr<const OpenDirectory> open(std::string_view programPath);
    // The same, for opening what lies in it only: a directory that may be
    // searched but not read is held as well where the host allows (O_PATH),
    // as opening its files by their paths would still reach them.
    static std::shared_ptr<const OpenDirectory> reach(std::string_view programPath);

    // Takes over `fd`, a directory the caller opened by rules of its own
    // (following a link where it must, say): closed when the last holder
    // lets it go.
    static std::shared_ptr<const OpenDirectory> adopt(int fd);

    ~OpenDirectory();
    OpenDirectory(const OpenDirectory&) = delete;
    OpenDirectory& operator=(const OpenDirectory&) = delete;

    // The subdirectory `name` (program bytes) of this one, opened relative
    // to it without following a link; nullptr when the name is not (or no
    // longer) a real directory, or it cannot be opened (errno tells why:
    // ELOOP or ENOTDIR for what is no directory).
    std::shared_ptr<const OpenDirectory> openSubdirectory(std::string_view name) const;

    // The same directory opened once more through this one ("." relative to
    // it), never by a path: a description of its own, read from its start,
    // for another reader of its entries (a walk, another thread).  nullptr
    // when it cannot be opened (errno tells why).
    std::shared_ptr<const OpenDirectory> again() const;

    int fd() const { return fd_; }

private:
    explicit OpenDirectory(int fd) : fd_(fd) {}
    int fd_;
};

// Whether the host would refuse to open `programPath` by its name for its
// length (PATH_MAX, 4,096 bytes with the final NUL).  What lies that deep is
// passed over by a walk, though it could be opened relative to its
// directory: no program that opens a hit by its path could open it.
bool isTooLongForTheHost(std::string_view programPath);

// The moment between a walk's listing and its opening of what it listed:
// tests put a hook here that swaps a directory or file of the tree at that
// moment, or records what is opened.  It is told the full program-byte path
// of each subdirectory and each walked file just before it is opened
// relative to its directory.  Nothing is installed in the program.
class WalkSeam {
public:
    using Hook = std::function<void(const std::string& path)>;
    // Installs `hook` (an empty one removes it).  Not while a run goes on.
    static void install(Hook hook);
    // Tells the hook, when one is installed.
    static void reached(std::string_view path);
};

} // namespace merivand
