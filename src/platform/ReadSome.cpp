#include "platform/ReadSome.h"

#include <cerrno>
#include <unistd.h>

namespace merivand {

ssize_t readSome(int fd, char* into, std::size_t size)
{
    ssize_t got;
    do {
        got = ::read(fd, into, size);
    } while (got < 0 && errno == EINTR);
    return got;
}

} // namespace merivand
