/*
 * Moves whole byte strings through descriptors with loops that carry on after partial reads and
 * writes.
 */
#include "replace/FileBytes.h"

#include "platform/ReadSome.h"

#include <cerrno>
#include <unistd.h>

namespace merivand {

Descriptor::~Descriptor()
{
    // A negative descriptor, as a failed open returns, is not closed.
    if (fd_ >= 0)
        ::close(fd_);
}

bool readToEnd(int fd, std::string& bytes)
{
    char block[65536];
    for (;;) {
        const ssize_t got = readSome(fd, block, sizeof block);
        if (got <= 0)
            return got == 0;
        bytes.append(block, static_cast<std::size_t>(got));
    }
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // One write may take fewer bytes than asked, so the loop goes on with the rest.
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

} // namespace merivand
