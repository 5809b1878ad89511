#pragma once

#include <functional>
#include <string>

#include <sys/types.h>

namespace merivand::test {

// The ordinary users the suite takes on when it runs as root: "nobody",
// and "daemon" wherever a case needs a second user.
constexpr uid_t kNobody = 65534;
constexpr uid_t kSecondUser = 1;

// Runs `action` with the rights of an ordinary user and returns its result
// (0 to 255).  Tests run as root in CI, and root may read and write any
// file: there the action runs in a forked child that has given up root for
// the "nobody" user (so the files it needs must be reachable by others);
// for any other user it simply runs.  -1 when the child did not end
// normally, 255 when it could not give up root.
int asOrdinaryUser(const std::function<int()>& action);

// Runs `action` in a forked child as user `uid` (its group the same number,
// no other groups) and returns its result as asOrdinaryUser does.  Changing
// to another user needs root; `uid` == geteuid() just forks.
int asUser(uid_t uid, const std::function<int()>& action);

// Makes `folder` a folder the user of asOrdinaryUser may write in and
// nobody else, as the program wants the folders it writes in: given to
// "nobody" when the tests run as root, mode 0700.
void giveToOrdinaryUser(const std::string& folder);

} // namespace merivand::test
