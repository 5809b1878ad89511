#include "platform/OwnDescriptors.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#if defined(__linux__)
#include <linux/close_range.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace merivand {

#if defined(__linux__)

bool takeOwnDescriptors(std::initializer_list<int> kept)
{
    constexpr int kFirstAfterStandard = 3;
    std::vector<int> keep;
    for (int fd : kept) {
        if (fd < kFirstAfterStandard)
            return false;
        keep.push_back(fd);
    }
    // A host that cannot close the copies in one call keeps the shared
    // table: asked to close nothing, it says so before the table is left.
    if (keep.empty() || ::close_range(~0u, ~0u, 0) != 0 || ::unshare(CLONE_FILES) != 0)
        return false;
    std::sort(keep.begin(), keep.end());
    // The copies of everything else are closed in this table only.
    unsigned first = kFirstAfterStandard;
    for (int fd : keep) {
        if (static_cast<unsigned>(fd) > first)
            ::close_range(first, static_cast<unsigned>(fd) - 1, 0);
        first = static_cast<unsigned>(fd) + 1;
    }
    ::close_range(first, ~0u, 0);
    return true;
}

// Called by their numbers: the library's header of them is not C++'s.
int openProcessDescriptor()
{
    if (::gettid() != ::getpid())
        return -1;
    return static_cast<int>(::syscall(SYS_pidfd_open, ::getpid(), 0u));
}

int copyProcessDescriptor(int process, int fd)
{
    return static_cast<int>(::syscall(SYS_pidfd_getfd, process, fd, 0u));
}

void closeOwnDescriptor(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

#else

void closeOwnDescriptor(int) {}

bool takeOwnDescriptors(std::initializer_list<int>)
{
    return false;
}

int openProcessDescriptor()
{
    errno = ENOSYS;
    return -1;
}

int copyProcessDescriptor(int, int)
{
    errno = ENOSYS;
    return -1;
}

#endif

} // namespace merivand
