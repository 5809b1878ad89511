/*
 * Adjusts the process's limits on file size and open files. Raising the soft open-file limit
 * records the old one for restoreStartingOpenFileLimit(), and growDescriptorTable() stays within
 * the limit in force, so it reaches further when called after the raise.
 */
#include "platform/ProcessLimits.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace merivand {

namespace {

// The open-file limit the process was started with, once it was raised.
struct rlimit startingLimit {};
bool raised = false;

} // namespace

void failWritesPastTheFileSizeLimit()
{
    ::signal(SIGXFSZ, SIG_IGN);
}

void raiseOpenFileLimit()
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    // Without privilege the soft limit cannot pass the hard one, so the smaller value is asked
    // for.
    const rlim_t wanted = std::min<rlim_t>(limit.rlim_max, kMostOpenFiles);
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur >= wanted)
        return;
    const struct rlimit before = limit;
    limit.rlim_cur = wanted;
    if (::setrlimit(RLIMIT_NOFILE, &limit) == 0) {
        startingLimit = before;
        raised = true;
    }
}

void growDescriptorTable(std::size_t descriptors)
{
    const std::size_t highest = std::min(descriptors, openFileLimit()) - 1;
    const int root = ::open("/", O_PATH | O_CLOEXEC);
    if (root < 0)
        return;
    // Takes the lowest free number from `highest` up, which makes the kernel enlarge the table;
    // closing the copy does not shrink it again.
    const int fd = ::fcntl(root, F_DUPFD_CLOEXEC, static_cast<int>(highest));
    if (fd >= 0)
        ::close(fd);
    ::close(root);
}

std::size_t openFileLimit()
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return kMostOpenFiles;
    return static_cast<std::size_t>(limit.rlim_cur);
}

void restoreStartingOpenFileLimit()
{
    if (raised)
        ::setrlimit(RLIMIT_NOFILE, &startingLimit);
}

} // namespace merivand
