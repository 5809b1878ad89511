/*
 * Walks the PATHs depth first and hands out one file, or one error met on the way, per call of
 * next(). The directories between the current PATH and the current place lie on the stack levels_,
 * each held open with its sorted names and the index of the next one. startPath() puts a PATH's
 * directory at the bottom, enter() adds those below it, and next() drops a level once its names
 * are used up. The filter is told of these steps by depth, so its calls must keep pace with the
 * stack. openWalkedFile() then opens what was handed out.
 */
#include "grep/GrepWalk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace merivand {

// Files handed out share the directory with its level, so the descriptor is closed only when the
// last of them is gone, which may be after the walk has left the directory.
WalkedDirectory::~WalkedDirectory()
{
    ::close(fd_);
}

// One open directory on the way down. Device and inode tell it apart whatever path led to it,
// which isBeingWalked() needs to find a loop.
struct GrepWalk::Level {
    std::shared_ptr<const WalkedDirectory> directory;
    std::string prefix; // printed paths of its entries begin so
    dev_t device = 0;
    ino_t inode = 0;
    std::vector<std::string> names;
    std::size_t next = 0;
};

namespace {

GrepWalk::File errorFile(const std::string& path, int error, const char* what = nullptr)
{
    GrepWalk::File file;
    file.path = path;
    file.error = path + ": " + (what ? what : std::strerror(error));
    return file;
}

// The names in the directory open as `fd`, sorted by their bytes; errno
// when it cannot be read.
std::optional<std::vector<std::string>> readNames(int fd)
{
    // closedir() closes the descriptor the stream was made from, so the stream gets a duplicate
    // and `fd` stays open for the openat() calls to come.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR* stream = own < 0 ? nullptr : ::fdopendir(own);
    if (!stream) {
        if (own >= 0)
            ::close(own);
        return std::nullopt;
    }
    std::vector<std::string> names;
    // readdir() returns null both at the end and on an error, and only errno tells them apart: it
    // must be 0 before each call.
    errno = 0;
    while (const dirent* entry = ::readdir(stream)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
        errno = 0;
    }
    // Kept because closedir() may change errno.
    const int error = errno;
    ::closedir(stream);
    if (error != 0) {
        errno = error;
        return std::nullopt;
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// printedBare_ asks the member paths_, not the parameter, which has been moved from by then.
GrepWalk::GrepWalk(std::vector<std::string> paths, bool followLinks, WalkFilter* filter, bool hidden)
    : paths_(std::move(paths)), followLinks_(followLinks), filter_(filter), hidden_(hidden),
      printedBare_(paths_.empty())
{
    if (printedBare_)
        paths_.push_back(".");
}

// Defined here because destroying levels_ needs the complete Level.
GrepWalk::~GrepWalk() = default;

// No PATH counts as several, since "." is then walked. A single PATH that cannot be looked at
// counts as one.
bool GrepWalk::searchesSeveral(const std::vector<std::string>& paths)
{
    struct stat status {};
    return paths.size() != 1 || (::stat(paths.front().c_str(), &status) == 0 && S_ISDIR(status.st_mode));
}

std::optional<GrepWalk::File> GrepWalk::next()
{
    while (true) {
        if (levels_.empty()) {
            if (nextPath_ == paths_.size())
                return std::nullopt;
            if (std::optional<File> file = startPath(paths_[nextPath_++]))
                return file;
            continue;
        }
        // enter() may push a level and so move the storage of levels_: `level` is fetched anew on
        // each turn and not used after enter().
        Level& level = levels_.back();
        if (level.next == level.names.size()) {
            levels_.pop_back();
            // The filter gets the index of the level now on top: with three levels, dropping one
            // gives returnTo(1). Nothing is told when the last one goes, as the next directory
            // PATH enters at depth 0.
            if (filter_ && !levels_.empty())
                filter_->returnTo(levels_.size() - 1);
            continue;
        }
        // Advanced before the entry is looked at, so an error or a name passed over is not met
        // again.
        const std::string& name = level.names[level.next++];
        if (std::optional<File> file = enter(level, name))
            return file;
    }
}

// A PATH: a directory becomes the first level of a walk; anything else is
// searched itself.  Links are followed.
std::optional<GrepWalk::File> GrepWalk::startPath(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return errorFile(path, errno);
    if (!S_ISDIR(status.st_mode))
        return File{path, nullptr, {}, {}};
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errorFile(path, errno);
    // The descriptor belongs to the WalkedDirectory from here on, so the return below closes it
    // too.
    Level level{std::make_shared<WalkedDirectory>(fd), printedBare_ ? std::string() : path, status.st_dev,
        status.st_ino, {}, 0};
    // "src" becomes "src/", while "src/" and "/" stay as they are; an empty prefix stays empty,
    // which prints "a.c" and not "./a.c".
    if (!level.prefix.empty() && level.prefix.back() != '/')
        level.prefix += '/';
    std::optional<std::vector<std::string>> names = readNames(fd);
    if (!names)
        return errorFile(path, errno);
    level.names = std::move(*names);
    levels_.push_back(std::move(level));
    if (filter_)
        filter_->enter(0, path, fd);
    return std::nullopt;
}

// Entry `name` of `level`: a file to search, an error to report, or
// nothing (a directory entered, or what is passed over).
std::optional<GrepWalk::File> GrepWalk::enter(Level& level, const std::string& name)
{
    if (!hidden_ && name.starts_with('.'))
        return std::nullopt;
    const std::string path = level.prefix + name;
    const int fd = level.directory->fd();
    struct stat status {};
    // Looks at the entry itself, not at what a link points to. One removed since the names were
    // read is passed over in silence.
    if (::fstatat(fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? std::nullopt : std::optional(errorFile(path, errno));
    if (S_ISLNK(status.st_mode)) {
        if (!followLinks_)
            return std::nullopt;
        // From here `status` is the target's, so a link is treated as the file or directory it
        // leads to. A dangling link is an error.
        if (::fstatat(fd, name.c_str(), &status, 0) != 0)
            return errorFile(path, errno);
    }
    if (S_ISREG(status.st_mode)) {
        if (filter_ && !filter_->keepsFile(name))
            return std::nullopt;
        return File{path, level.directory, name, {}};
    }
    if (!S_ISDIR(status.st_mode) || (filter_ && !filter_->keepsFolder(name)))
        return std::nullopt;
    // Only the directories on the stack count: with a/b/up leading to a, "up" is a loop, but two
    // links side by side to one directory outside the stack are both walked.
    if (isBeingWalked(status.st_dev, status.st_ino)) {
        File loop = errorFile(path, 0, "warning: recursive directory loop");
        loop.warning = true;
        return loop;
    }
    // These errors mean that the directory has gone or become something else since fstatat(),
    // which is no error of the walk.
    const int sub = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLinks_ ? 0 : O_NOFOLLOW));
    if (sub < 0)
        return errno == ENOENT || errno == ELOOP || errno == ENOTDIR ? std::nullopt
                                                                      : std::optional(errorFile(path, errno));
    auto directory = std::make_shared<WalkedDirectory>(sub);
    struct stat opened {};
    // Swapped since it was looked at: passed over as a link would be.
    if (::fstat(sub, &opened) != 0 || opened.st_dev != status.st_dev || opened.st_ino != status.st_ino)
        return std::nullopt;
    std::optional<std::vector<std::string>> names = readNames(sub);
    if (!names)
        return errorFile(path, errno);
    // The prefix is the printed path with "/", so the paths below it are formed by appending the
    // name alone.
    levels_.push_back(Level{std::move(directory), path + "/", status.st_dev, status.st_ino, std::move(*names), 0});
    if (filter_)
        filter_->enter(levels_.size() - 1, path, sub);
    return std::nullopt;
}

bool GrepWalk::isBeingWalked(dev_t device, ino_t inode) const
{
    return std::any_of(levels_.begin(), levels_.end(),
        [&](const Level& level) { return level.device == device && level.inode == inode; });
}

// Gives a descriptor that the caller must close. A PATH is opened whatever its kind; the checks
// below are for files met inside a directory.
int openWalkedFile(const GrepWalk::File& file, bool followLinks)
{
    if (!file.directory)
        return ::open(file.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    // Without O_NONBLOCK, a FIFO put in the file's place would hold up the open until a writer
    // came; this way it opens and fstat() turns it away.
    const int fd = ::openat(file.directory->fd(), file.name.c_str(),
        O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return errno == ELOOP ? (errno = ENOENT, -1) : -1;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        // Set after close(), which may change errno.
        errno = ENOENT;
        return -1;
    }
    return fd;
}

} // namespace merivand
