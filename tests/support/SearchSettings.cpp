/*
 * Joins the settings text from its parts; `more` needs its own section header first, or its keys
 * would fall under [Editor].
 */
#include "support/SearchSettings.h"

namespace merivand::test {

std::string searchSettings(const std::string& defaultDir, const std::string& workDir, const std::string& more)
{
    return "[Default]\r\nDefaultDir=" + defaultDir + "\r\n[Install]\r\nInstallDir=" + workDir
           + "/\r\n[UseFile]\r\nDataFile=DATA.TXT\r\nJointFile=JOINT.TXT\r\nPointerFile=POINTER.TXT\r\n"
             "[Editor]\r\nEditorUse=0\r\n"
           + more;
}

} // namespace merivand::test
