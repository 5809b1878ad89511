/*
 * Runs test actions under another user's rights in a forked child, whose exit status carries the
 * result back; what the action changes in memory stays in the child.
 */
#include "support/OrdinaryUser.h"

#include <grp.h>
#include <stdexcept>
#include <sys/stat.h>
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
        // Groups go first: after setuid the process may no longer change them.
        if (uid == ::geteuid() || (::setgroups(0, nullptr) == 0 && ::setgid(uid) == 0 && ::setuid(uid) == 0))
            result = action();
        ::_exit(result);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    // Only the low 8 bits arrive: 256 would read as 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void giveToOrdinaryUser(const std::string& folder)
{
    if (::geteuid() == 0 && ::chown(folder.c_str(), kNobody, kNobody) != 0)
        throw std::runtime_error("cannot give " + folder + " to nobody");
    if (::chmod(folder.c_str(), 0700) != 0)
        throw std::runtime_error("cannot close " + folder);
}

} // namespace merivand::test
