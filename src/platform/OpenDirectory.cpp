/*
 * Turns program-byte names into host names and holds each opened directory as a shared object that
 * closes its descriptor when the last holder lets go. Opening by path starts the chain;
 * subdirectories and further readers are then opened relative to a descriptor already held. A
 * failed open gives nullptr, with errno left for the caller to read at once.
 */
#include "platform/OpenDirectory.h"

#include "platform/CodePage.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace merivand {

namespace {

WalkSeam::Hook& installedHook()
{
    static WalkSeam::Hook hook;
    return hook;
}

int openRetrying(int directoryFd, const char* name, int flags)
{
    int fd;
    do {
        fd = ::openat(directoryFd, name, flags | O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

std::shared_ptr<const OpenDirectory> OpenDirectory::open(std::string_view programPath)
{
    const auto host = toHostName(programPath);
    // A name with no host form fails like a missing entry.
    if (!host || host->empty()) {
        errno = ENOENT;
        return nullptr;
    }
    const int fd = openRetrying(AT_FDCWD, host->c_str(), 0);
    if (fd < 0)
        return nullptr;
    // The constructor is private, so make_shared could not call it.
    return std::shared_ptr<const OpenDirectory>(new OpenDirectory(fd));
}

std::shared_ptr<const OpenDirectory> OpenDirectory::reach(std::string_view programPath)
{
    std::shared_ptr<const OpenDirectory> directory = open(programPath);
#if defined(O_PATH)
    // EACCES can come only from the open itself, so the name has a host form and may be
    // dereferenced below.
    if (!directory && errno == EACCES) {
        int fd;
        do {
            fd = ::open(toHostName(programPath)->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0)
            directory.reset(new OpenDirectory(fd));
    }
#endif
    return directory;
}

std::shared_ptr<const OpenDirectory> OpenDirectory::adopt(int fd)
{
    return std::shared_ptr<const OpenDirectory>(new OpenDirectory(fd));
}

OpenDirectory::~OpenDirectory()
{
    ::close(fd_);
}

std::shared_ptr<const OpenDirectory> OpenDirectory::openSubdirectory(std::string_view name) const
{
    const auto host = toHostName(name);
    if (!host || host->empty()) {
        errno = ENOENT;
        return nullptr;
    }
    // O_NOFOLLOW covers only the last component, so `name` must be a single entry.
    const int fd = openRetrying(fd_, host->c_str(), O_NOFOLLOW);
    if (fd < 0)
        return nullptr;
    return std::shared_ptr<const OpenDirectory>(new OpenDirectory(fd));
}

std::shared_ptr<const OpenDirectory> OpenDirectory::again() const
{
    // A dup would share this descriptor's read position.
    const int fd = openRetrying(fd_, ".", 0);
    if (fd < 0)
        return nullptr;
    return std::shared_ptr<const OpenDirectory>(new OpenDirectory(fd));
}

bool isTooLongForTheHost(std::string_view programPath)
{
    const std::optional<std::string> host = toHostName(programPath);
    // The size leaves out the NUL: 4,095 bytes still fit, 4,096 do not.
    return host && host->size() >= PATH_MAX;
}

void WalkSeam::install(Hook hook)
{
    installedHook() = std::move(hook);
}

void WalkSeam::reached(std::string_view path)
{
    if (const Hook& hook = installedHook())
        hook(std::string(path));
}

} // namespace merivand
