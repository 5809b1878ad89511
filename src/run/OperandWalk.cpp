#include "run/OperandWalk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace merivand {

// One name of a directory and what the listing says it is (DT_REG,
// DT_DIR, DT_LNK, ...; DT_UNKNOWN where the file system does not say).
struct WalkEntry {
    std::string name;
    unsigned char type = DT_UNKNOWN;
    bool operator<(const WalkEntry& other) const { return name < other.name; }
};

struct OperandWalk::Level {
    std::shared_ptr<const OpenDirectory> directory;
    std::size_t number = 0;
    std::string prefix; // printed paths of its entries begin so
    dev_t device = 0;
    ino_t inode = 0;
    std::vector<WalkEntry> entries;
    std::size_t next = 0;
};

namespace {

OperandWalk::File errorFile(const std::string& path, int error)
{
    OperandWalk::File file;
    file.path = path;
    file.opening = {FileOpening::Way::Failed, error};
    return file;
}

// The entries of the directory open as `fd`, sorted by their names'
// bytes; errno when it cannot be read.
std::optional<std::vector<WalkEntry>> readEntries(int fd)
{
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR* stream = own < 0 ? nullptr : ::fdopendir(own);
    if (!stream) {
        if (own >= 0)
            ::close(own);
        return std::nullopt;
    }
    std::vector<WalkEntry> entries;
    errno = 0;
    while (const dirent* entry = ::readdir(stream)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            entries.push_back({entry->d_name, entry->d_type});
        errno = 0;
    }
    const int error = errno;
    ::closedir(stream);
    if (error != 0) {
        errno = error;
        return std::nullopt;
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

} // namespace

OperandWalk::OperandWalk(std::vector<std::string> paths, bool followLinks, WalkFilter* filter, bool hidden)
    : paths_(std::move(paths)), followLinks_(followLinks), filter_(filter), hidden_(hidden),
      namedBare_(paths_.empty())
{
    if (namedBare_)
        paths_.push_back(".");
}

OperandWalk::~OperandWalk() = default;

std::optional<OperandWalk::File> OperandWalk::next()
{
    while (true) {
        if (levels_.empty()) {
            if (nextPath_ == paths_.size())
                return std::nullopt;
            if (std::optional<File> file = startPath(paths_[nextPath_++]))
                return file;
            continue;
        }
        Level& level = levels_.back();
        if (level.next == level.entries.size()) {
            levels_.pop_back();
            if (filter_ && !levels_.empty())
                filter_->returnTo(levels_.size() - 1);
            continue;
        }
        const WalkEntry& entry = level.entries[level.next++];
        if (std::optional<File> file = enter(level, entry.name, entry.type))
            return file;
    }
}

// A PATH: a directory becomes the first level of a walk; anything else is
// searched itself.  Links are followed.
std::optional<OperandWalk::File> OperandWalk::startPath(const std::string& path)
{
    if (path == "-")
        return File{kStandardInput, nullptr, 0, {}, {FileOpening::Way::StandardInput, 0}};
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return errorFile(path, errno);
    if (!S_ISDIR(status.st_mode))
        return File{path, nullptr, 0, {}, {FileOpening::Way::ByPath, 0}};
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errorFile(path, errno);
    Level level{OpenDirectory::adopt(fd), ++directoriesOpened_, namedBare_ ? std::string() : path, status.st_dev,
        status.st_ino, {}, 0};
    if (!level.prefix.empty() && level.prefix.back() != '/')
        level.prefix += '/';
    std::optional<std::vector<WalkEntry>> entries = readEntries(fd);
    if (!entries)
        return errorFile(path, errno);
    level.entries = std::move(*entries);
    levels_.push_back(std::move(level));
    if (filter_)
        filter_->enter(0, path, fd);
    return std::nullopt;
}

// Entry `name` of `level`, of the listing's `type`: a file to search, an
// error to report, or nothing (a directory entered, or what is passed
// over).  What the listing says is taken as it is (the file is opened
// without following a link, and checked for a regular file, by the worker
// that searches it); only a link to follow, or an entry the listing does
// not tell, is looked at first.
std::optional<OperandWalk::File> OperandWalk::enter(Level& level, const std::string& name, unsigned char type)
{
    if (!hidden_ && name.starts_with('.'))
        return std::nullopt;
    const std::string path = level.prefix + name;
    const int fd = level.directory->fd();
    if (type == DT_UNKNOWN || (type == DT_LNK && followLinks_)) {
        struct stat status {};
        if (::fstatat(fd, name.c_str(), &status, followLinks_ ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT && type == DT_UNKNOWN ? std::nullopt : std::optional(errorFile(path, errno));
        type = S_ISREG(status.st_mode) ? DT_REG : S_ISDIR(status.st_mode) ? DT_DIR : DT_UNKNOWN;
    }
    if (type == DT_REG) {
        if (filter_ && !filter_->keepsFile(name))
            return std::nullopt;
        return File{path, level.directory, level.number, name, {}};
    }
    if (type != DT_DIR || (filter_ && !filter_->keepsFolder(name)))
        return std::nullopt;
    return enterDirectory(fd, name, path);
}

// The subdirectory `name` of the directory open as `parent`, opened
// relative to it without following a link (unless followLinks), becomes
// the next level.
std::optional<OperandWalk::File> OperandWalk::enterDirectory(int parent, const std::string& name, const std::string& path)
{
    const int sub =
        ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLinks_ ? 0 : O_NOFOLLOW));
    if (sub < 0)
        return errno == ENOENT || errno == ELOOP || errno == ENOTDIR ? std::nullopt
                                                                      : std::optional(errorFile(path, errno));
    std::shared_ptr<const OpenDirectory> directory = OpenDirectory::adopt(sub);
    const std::size_t number = ++directoriesOpened_;
    struct stat opened {};
    if (::fstat(sub, &opened) != 0)
        return errorFile(path, errno);
    if (isBeingWalked(opened.st_dev, opened.st_ino))
        return File{path, nullptr, 0, {}, {FileOpening::Way::Loop, ELOOP}};
    std::optional<std::vector<WalkEntry>> entries = readEntries(sub);
    if (!entries)
        return errorFile(path, errno);
    levels_.push_back(
        Level{std::move(directory), number, path + "/", opened.st_dev, opened.st_ino, std::move(*entries), 0});
    if (filter_)
        filter_->enter(levels_.size() - 1, path, sub);
    return std::nullopt;
}

bool OperandWalk::isBeingWalked(dev_t device, ino_t inode) const
{
    return std::any_of(levels_.begin(), levels_.end(),
        [&](const Level& level) { return level.device == device && level.inode == inode; });
}

int openOperandFile(const FileOpening& opening, const std::string& path, const std::string& name, int directoryFd,
    bool followLinks, struct stat* status)
{
    switch (opening.way) {
    case FileOpening::Way::Failed:
    case FileOpening::Way::Loop:
        errno = opening.error;
        return -1;
    case FileOpening::Way::StandardInput:
        return ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    case FileOpening::Way::ByPath:
        return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    case FileOpening::Way::Listed:
        break;
    }
    const int fd = ::openat(directoryFd, name.c_str(),
        O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return errno == ELOOP ? (errno = ENOENT, -1) : -1;
    struct stat own {};
    struct stat& looked = status ? *status : own;
    if (::fstat(fd, &looked) != 0 || !S_ISREG(looked.st_mode)) {
        looked.st_mode = 0;
        ::close(fd);
        errno = ENOENT;
        return -1;
    }
    return fd;
}

} // namespace merivand
