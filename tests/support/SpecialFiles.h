#pragma once

#include <string>

namespace merivand::test {

// Leaves the entry of a Unix-domain socket at `path`: a directory entry that
// is neither a file nor a directory.  The socket itself is closed again.
void makeSocket(const std::string& path);

} // namespace merivand::test
