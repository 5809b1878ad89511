/*
 * Reads once from a descriptor, repeating the call only while signals interrupt it.
 */
#include "platform/ReadSome.h"

#include <cerrno>
#include <unistd.h>

namespace merivand {

ssize_t readSome(int fd, char* into, std::size_t size)
{
    ssize_t got;
    do {
        // A short count is returned as it is; callers wanting more call again.
        got = ::read(fd, into, size);
    } while (got < 0 && errno == EINTR);
    return got;
}

ssize_t readSomeAt(int fd, std::uint64_t offset, char* into, std::size_t size)
{
    ssize_t got;
    do {
        got = ::pread(fd, into, size, static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    return got;
}

} // namespace merivand
