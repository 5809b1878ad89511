#include "app/SingleInstance.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace merivand {

namespace {

// How many names are tried for the directory and for the lock file before
// the program gives up the lock and simply runs.
constexpr int kNameTries = 8;

// `base` for the first try, then `base` + ".1", ".2", ...
std::string nameTry(const std::string& base, int attempt)
{
    return attempt == 0 ? base : base + "." + std::to_string(attempt);
}

bool isTheUsers(const struct stat& st)
{
    return st.st_uid == ::geteuid();
}

// A real directory (not a link) of this user that no one else may enter,
// list or write.
bool isPrivateDirectory(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && isTheUsers(st) &&
           (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// `path` as a private directory of the user's: made here with mode 0700
// when nothing has the name yet, else trusted only when it already is one.
bool makePrivateDirectory(const std::string& path)
{
    // The mode is set again after mkdir: the umask may have taken the
    // user's own rights from it.  In a sticky temp directory no one else
    // can put anything in place of what was made.
    if (::mkdir(path.c_str(), 0700) == 0)
        ::chmod(path.c_str(), 0700);
    return isPrivateDirectory(path);
}

// A directory of the user's (links followed) that no one else may write,
// so that no one else can put anything in place of what is made in it.
bool isTheUsersAlone(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && isTheUsers(st) &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// "<home>/.cache/merivand", made as needed, when every step of the way is
// the user's alone; when ".cache" is not (another user's, or open to
// others), "<home>/.merivand" instead, a private directory made in the
// home itself; empty when the home is not the user's alone either.
std::string homeLockDirectory(const std::string& home)
{
    if (home.empty() || home.front() != '/' || !isTheUsersAlone(home))
        return {};
    const std::string cache = home + "/.cache";
    ::mkdir(cache.c_str(), 0700);
    const std::string directory = isTheUsersAlone(cache) ? cache + "/merivand" : home + "/.merivand";
    return makePrivateDirectory(directory) ? directory : std::string();
}

// The first private directory of the names the fallback walks in `temp`.
std::string tempLockDirectory(const std::string& temp)
{
    const std::string base = temp + "/merivand-" + std::to_string(::geteuid());
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        if (const std::string path = nameTry(base, attempt); makePrivateDirectory(path))
            return path;
    }
    return {};
}

// The lock file at `path` opened for the lock: not through a link, and only
// when it is a regular file of this user; -1 otherwise.  A FIFO or device in
// its place must neither block the open nor become a terminal.
// Close-on-exec: a program started from here (the editor) must not inherit
// the lock and keep the next start from running.
int openTrustedLockFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !isTheUsers(st)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the open lock file `fd` is still the file named `path`.
bool stillNamedBy(int fd, const std::string& path)
{
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

} // namespace

SingleInstance::SingleInstance(const std::vector<std::string>& lockPaths)
{
    for (const std::string& path : lockPaths)
        first_ = lock(path) && first_;
    locked_ = !held_.empty();
}

SingleInstance::SingleInstance(const std::string& lockPath)
    : SingleInstance(lockPath.empty() ? std::vector<std::string>{} : std::vector<std::string>{lockPath})
{
}

// Takes the lock at `lockPath` (or the next trusted name); false only when
// another holds it.
bool SingleInstance::lock(const std::string& lockPath)
{
    int renewals = 0;
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        const std::string path = nameTry(lockPath, attempt);
        const int fd = openTrustedLockFile(path);
        if (fd < 0)
            continue;
        int result;
        do {
            result = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            const bool heldByAnother = errno == EWOULDBLOCK;
            ::close(fd);
            if (heldByAnother)
                return false;
            continue;
        }
        // The instance before may have removed the file between its open
        // here and the lock: a lock on a file that no longer has the name
        // keeps no one out, so the name is opened anew.
        if (!stillNamedBy(fd, path)) {
            ::close(fd);
            if (++renewals < kNameTries)
                --attempt;
            continue;
        }
        held_.push_back({fd, path});
        return true;
    }
    return true;
}

SingleInstance::~SingleInstance()
{
    // Removed while still locked, so that no start can find it locked by
    // no one; a start that opened it just before finds it gone once it has
    // the lock (see lock()).
    for (const Held& held : held_) {
        ::unlink(held.path.c_str());
        ::close(held.fd);
    }
}

std::string SingleInstance::lockFileName(unsigned uid, std::string_view canonicalExecutable)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char byte : canonicalExecutable) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return "merivand-" + std::to_string(uid) + "-" + digits + ".lock";
}

SingleInstance::Roots SingleInstance::Roots::ofUser(uid_t uid)
{
    Roots roots{"/run/user/" + std::to_string(uid), {}, "/tmp"};
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        roots.home = found->pw_dir;
    return roots;
}

std::vector<std::string> SingleInstance::lockDirectories(const Roots& roots)
{
    std::vector<std::string> directories;
    if (isPrivateDirectory(roots.runtime))
        directories.push_back(roots.runtime);
    if (std::string home = homeLockDirectory(roots.home); !home.empty())
        directories.push_back(std::move(home));
    if (directories.empty()) {
        if (std::string temp = tempLockDirectory(roots.temp); !temp.empty())
            directories.push_back(std::move(temp));
    }
    return directories;
}

std::vector<std::string> SingleInstance::lockPathsFor(std::string_view canonicalExecutable, const Roots& roots)
{
    std::vector<std::string> paths;
    for (const std::string& directory : lockDirectories(roots))
        paths.push_back(directory + "/" + lockFileName(::geteuid(), canonicalExecutable));
    return paths;
}

std::vector<std::string> SingleInstance::lockPathsFor(std::string_view canonicalExecutable)
{
    return lockPathsFor(canonicalExecutable, Roots::ofUser(::geteuid()));
}

std::string canonicalExecutablePath()
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::canonical("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

} // namespace merivand
