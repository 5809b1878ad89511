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

SingleInstance::SingleInstance(const std::string& lockPath)
{
    // Close-on-exec: a program started from here (the editor) must not
    // inherit the lock and keep the next start from running.
    fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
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
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        struct stat st {};
        if (::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode))
            return runtime;
    }
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    return error ? std::string("/tmp") : temp.string();
}

std::string SingleInstance::lockPathFor(std::string_view canonicalExecutable)
{
    return lockDirectory() + "/" + lockFileName(::getuid(), canonicalExecutable);
}

std::string canonicalExecutablePath()
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::canonical("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

} // namespace merivand
