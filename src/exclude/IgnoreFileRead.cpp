/*
 * Opens an ignore file, by directory and name or by path, reads it whole up to a limit and parses
 * it; any failure to open it ends in an IgnoreFile without patterns.
 */
#include "exclude/IgnoreFileRead.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace merivand {

namespace {

// An ignore file longer than this is read up to it.
constexpr off_t kLongestRead = 64 << 20;

// Takes over `fd` and closes it. The size is taken once, so bytes appended later are not read; if
// the file ends early or a read fails, what was read so far is parsed.
IgnoreFile readOpened(int fd)
{
    if (fd < 0)
        return {};
    struct stat status {};
    std::string text;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        text.resize(static_cast<std::size_t>(std::min(status.st_size, kLongestRead)));
        std::size_t filled = 0;
        while (filled < text.size()) {
            const ssize_t got = ::read(fd, text.data() + filled, text.size() - filled);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            filled += static_cast<std::size_t>(got);
        }
        text.resize(filled);
    }
    ::close(fd);
    return IgnoreFile(text);
}

// O_NONBLOCK keeps the open from waiting on a FIFO without a writer, which S_ISREG then turns
// away.
constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;

} // namespace

IgnoreFile readIgnoreFileIn(int directoryFd, const char* name)
{
    return readOpened(::openat(directoryFd, name, kFlags | O_NOFOLLOW));
}

IgnoreFile readIgnoreFileAt(const std::string& path, Links links)
{
    const int flags = links == Links::Followed ? kFlags : kFlags | O_NOFOLLOW;
    return path.empty() ? IgnoreFile() : readOpened(::open(path.c_str(), flags));
}

} // namespace merivand
