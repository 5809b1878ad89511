#pragma once

#include <functional>

namespace merivand::test {

// Runs `action` with the rights of an ordinary user and returns its result
// (0 to 255).  Tests run as root in CI, and root may read and write any
// file: there the action runs in a forked child that has given up root for
// the "nobody" user (so the files it needs must be reachable by others);
// for any other user it simply runs.  -1 when the child did not end
// normally, 255 when it could not give up root.
int asOrdinaryUser(const std::function<int()>& action);

} // namespace merivand::test
