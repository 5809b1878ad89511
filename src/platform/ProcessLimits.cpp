#include "platform/ProcessLimits.h"

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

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
