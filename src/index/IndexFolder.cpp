/*
 * Keeps index files in one private folder: finds or makes the folder, opens files in it for
 * reading, swaps in new ones and trims their total size. The constructor settles who owns the
 * folder and who may enter it, and the methods after it work relative to the descriptor it holds.
 * A file's modification time serves as its time of last use: openIndex sets it to now, and
 * keepWithin sorts by it. What replace writes bears a temporary prefix until its rename, which is
 * how indexFiles tells leftovers from finished indexes.
 */
#include "index/IndexFolder.h"

#include "platform/Errors.h"
#include "platform/TrustedPlace.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace merivand {

namespace {

constexpr std::string_view kSuffix = ".idx";
constexpr std::string_view kTemporary = ".tmp-";
// A temporary this old is a run's that ended before renaming it.
constexpr time_t kTemporaryAge = 3600;

std::string cacheHome()
{
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && cache[0] == '/')
        return cache;
    if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        return std::string(home) + "/.cache";
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir && entry->pw_dir[0] == '/' ? std::string(entry->pw_dir) + "/.cache" : "";
}

// Makes the folders of `path` that are missing, each 0700.
void makeFolders(const std::string& path)
{
    // Cuts the path at each slash and at its end, starting past a leading slash: "/a/b" makes "/a"
    // at 2 and "/a/b" at 4.
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != '/')
            continue;
        const std::string folder = path.substr(0, at);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            throwInOutError(errno, folder);
    }
}

bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

struct Entry {
    std::string name;
    std::uint64_t size;
    // Modification time in nanoseconds, so that files used within the same second still sort.
    std::int64_t used;
};

std::vector<Entry> indexFiles(int folder, bool removeOldTemporaries)
{
    std::vector<Entry> entries;
    // Opened anew instead of passing `folder` on, since closedir closes the descriptor that
    // fdopendir took over.
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* directory = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!directory) {
        if (listed >= 0)
            ::close(listed);
        // A folder that cannot be listed counts as empty, so keepWithin then removes nothing.
        return entries;
    }
    while (const dirent* entry = ::readdir(directory)) {
        const std::string_view name = entry->d_name;
        struct stat status {};
        if (::fstatat(folder, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode))
            continue;
        if (name.starts_with(kTemporary)) {
            if (removeOldTemporaries && status.st_mtime + kTemporaryAge < std::time(nullptr))
                ::unlinkat(folder, entry->d_name, 0);
        } else if (endsWith(name, kSuffix)) {
            entries.push_back({std::string(name), static_cast<std::uint64_t>(status.st_size),
                static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec});
        }
    }
    ::closedir(directory);
    return entries;
}

} // namespace

std::string defaultIndexFolder()
{
    const std::string cache = cacheHome();
    return cache.empty() ? cache : cache + "/merivand/index";
}

IndexFolder::IndexFolder(const std::string& hostPath)
{
    makeFolders(hostPath);
    requireTrustedFolder(hostPath);
    fd_ = ::open(hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0)
        throwInOutError(errno, hostPath);
    // Looks at the folder actually opened, as the path may have come to name another since the
    // check above. A throwing constructor runs no destructor, so the descriptor is closed by hand.
    struct stat status {};
    if (::fstat(fd_, &status) != 0 || status.st_uid != ::geteuid() || (status.st_mode & 077) != 0
        || !isTrustedEntry(status)) {
        ::close(fd_);
        throw EInOutError(io::kAccessDenied);
    }
}

IndexFolder::~IndexFolder()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int IndexFolder::openIndex(const std::string& name) const
{
    // O_NONBLOCK keeps the open from waiting on a pipe or device of that name, which the check of
    // the opened file then turns away.
    const int fd = ::openat(fd_, name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()
        || (status.st_mode & 077) != 0 || status.st_nlink != 1) {
        ::close(fd);
        return -1;
    }
    ::futimens(fd, nullptr);
    return fd;
}

void IndexFolder::replace(const std::string& name, const std::function<void(int fd)>& write) const
{
    static std::atomic<unsigned> made{0};
    // The process number and the counter keep the names of concurrent writers apart, and O_EXCL
    // fails rather than write into a file already there.
    const std::string temporary =
        std::string(kTemporary) + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(made++);
    const int fd = ::openat(fd_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throwInOutError(errno, temporary);
    bool open = true;
    try {
        write(fd);
        // Cleared before the close, so that a failing close is not repeated below: by then the
        // number may belong to a file another thread opened.
        open = false;
        if (::close(fd) != 0)
            throwInOutError(errno, temporary);
    } catch (...) {
        if (open)
            ::close(fd);
        ::unlinkat(fd_, temporary.c_str(), 0);
        throw;
    }
    if (::renameat(fd_, temporary.c_str(), fd_, name.c_str()) != 0) {
        // Saved first, since unlinkat may overwrite errno.
        const int error = errno;
        ::unlinkat(fd_, temporary.c_str(), 0);
        throwInOutError(error, name);
    }
}

void IndexFolder::remove(const std::string& name) const
{
    ::unlinkat(fd_, name.c_str(), 0);
}

void IndexFolder::keepWithin(std::uint64_t maxBytes) const
{
    std::vector<Entry> entries = indexFiles(fd_, true);
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.used > b.used; });
    std::uint64_t kept = 0;
    bool full = false;
    for (const Entry& entry : entries) {
        // `kept` never exceeds maxBytes, so the difference cannot wrap. Once one file does not
        // fit, all older ones go too, even small ones: with 100 allowed and sizes 60, 50, 10 from
        // the newest, 50 exceeds the 40 left, and both 50 and 10 are removed.
        full = full || entry.size > maxBytes - kept;
        if (full)
            remove(entry.name);
        else
            kept += entry.size;
    }
}

} // namespace merivand

