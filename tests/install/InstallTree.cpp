/*
 * Does the whole install while the object is constructed and keeps a failed run as text, which the
 * fixture checks before any test body.
 */
#include "InstallTree.h"

#include "ProcessTestSupport.h"

namespace merivand::test {

InstallTree::InstallTree() : prefix_(dir_.file("prefix"))
{
    const CommandResult result =
        runCommand({MERIVAND_CMAKE_COMMAND, "--install", MERIVAND_BUILD_DIR, "--prefix", prefix_});
    if (result.status != 0)
        failure_ = "cmake --install ended with " + std::to_string(result.status) + ":\n" + result.output;
}

} // namespace merivand::test
