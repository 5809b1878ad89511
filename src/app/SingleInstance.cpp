#include "app/SingleInstance.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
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

std::string tempDirectory()
{
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    return error ? std::string("/tmp") : temp.string();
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

} // namespace

SingleInstance::SingleInstance(const std::string& lockPath)
{
    if (lockPath.empty())
        return;
    for (int attempt = 0; attempt < kNameTries && fd_ < 0; ++attempt)
        fd_ = openTrustedLockFile(nameTry(lockPath, attempt));
    if (fd_ < 0)
        return;
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        first_ = errno != EWOULDBLOCK;
        break;
    }
}

SingleInstance::~SingleInstance()
{
    if (fd_ >= 0)
        ::close(fd_);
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

std::string SingleInstance::lockDirectory()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime && isPrivateDirectory(runtime))
        return runtime;
    const std::string base = tempDirectory() + "/merivand-" + std::to_string(::geteuid());
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        if (const std::string path = nameTry(base, attempt); makePrivateDirectory(path))
            return path;
    }
    return {};
}

std::string SingleInstance::lockPathFor(std::string_view canonicalExecutable)
{
    const std::string directory = lockDirectory();
    if (directory.empty())
        return {};
    return directory + "/" + lockFileName(::geteuid(), canonicalExecutable);
}

std::string canonicalExecutablePath()
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::canonical("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

} // namespace merivand
