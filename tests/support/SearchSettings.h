#pragma once

#include <string>

namespace merivand::test {

// A settings file's text that starts in `defaultDir` and keeps the work
// files DATA.TXT, JOINT.TXT and POINTER.TXT in `workDir`, the viewer on;
// `more` (whole sections) follows.
std::string searchSettings(const std::string& defaultDir, const std::string& workDir, const std::string& more = "");

} // namespace merivand::test
