/*
 * Runs an action under another user's rights in a forked child, whose exit status carries the
 * result back, so the test process keeps its own.
 */
#include "support/OrdinaryUser.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace merivand::test {

int asOrdinaryUser(const std::function<int()>& action)
{
    if (::geteuid() != 0)
        return action();
    return asUser(kNobody, action);
}

int asUser(uid_t uid, const std::function<int()>& action)
{
    const pid_t child = ::fork();
    if (child == 0) {
        int result = 255;
        // The user changes last: once setuid has given up root, setgroups and setgid would be
        // refused.
        if (uid == ::geteuid() || (::setgroups(0, nullptr) == 0 && ::setgid(uid) == 0 && ::setuid(uid) == 0))
            result = action();
        ::_exit(result);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace merivand::test
