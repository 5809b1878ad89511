#include "workfiles/WorkFilePaths.h"

#include "settings/TIniFile.h"

namespace merivand {

// InstallDir is expected to end with "/": nothing is put between it and a
// file's own name, and nothing checks the result before a file is opened.
WorkFilePaths formWorkFilePaths(const TIniFile& settings)
{
    WorkFilePaths paths;
    paths.installDir = settings.readString("Install", "InstallDir", "Error");
    paths.dataFile = paths.installDir + settings.readString("UseFile", "DataFile", "Error");
    paths.jointFile = paths.installDir + settings.readString("UseFile", "JointFile", "Error");
    paths.pointerFile = paths.installDir + settings.readString("UseFile", "PointerFile", "Error");
    return paths;
}

} // namespace merivand
