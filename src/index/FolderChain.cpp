/*
 * Walks down from an open folder one name at a time, closing each folder once the next has been
 * opened or refused.
 */
#include "index/FolderChain.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace merivand {

int openSubfolder(int folderFd, const char* name)
{
    int fd;
    do {
        fd = ::openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int openFolderBelow(int rootFd, std::string_view relativePath)
{
    // Opening "." gives a descriptor of its own, so the loop can close it and leave rootFd open.
    int fd = openSubfolder(rootFd, ".");
    while (fd >= 0 && !relativePath.empty()) {
        const auto slash = relativePath.find('/');
        const std::string name(relativePath.substr(0, slash));
        relativePath = slash == std::string_view::npos ? std::string_view() : relativePath.substr(slash + 1);
        const int next = name.empty() || name == "." || name == ".." ? (errno = ENOENT, -1)
                                                                     : openSubfolder(fd, name.c_str());
        // close may change errno, which the caller reads after a -1.
        const int saved = errno;
        ::close(fd);
        errno = saved;
        fd = next;
    }
    return fd;
}

} // namespace merivand
