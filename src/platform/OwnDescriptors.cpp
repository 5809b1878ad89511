#include "platform/OwnDescriptors.h"

#if defined(__linux__)
#include <linux/close_range.h>
#include <sched.h>
#include <unistd.h>
#endif

namespace merivand {

#if defined(__linux__)

bool takeOwnDescriptors(int kept)
{
    constexpr unsigned kFirstAfterStandard = 3;
    if (kept < static_cast<int>(kFirstAfterStandard) || ::unshare(CLONE_FILES) != 0)
        return false;
    // The copies of everything else are closed in this table only.
    const auto keptFd = static_cast<unsigned>(kept);
    if (keptFd > kFirstAfterStandard)
        ::close_range(kFirstAfterStandard, keptFd - 1, 0);
    ::close_range(keptFd + 1, ~0u, 0);
    return true;
}

#else

bool takeOwnDescriptors(int)
{
    return false;
}

#endif

} // namespace merivand
