/*
 * Writes small settings files into a temporary directory, has formWorkFilePaths read them through
 * TIniFile, and compares the resulting paths byte for byte. The expected values pin down plain
 * concatenation of InstallDir and file name, the text "Error" in place of a missing key, and a cut
 * at 255 bytes.
 */
#include "workfiles/WorkFilePaths.h"

#include "settings/TIniFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace merivand {
namespace {

using test::TempDir;
using test::writeFile;

TEST(WorkFilePaths, InstallDirJoinedWithEachFileName)
{
    const std::string longDir = "/" + std::string(240, 'd') + "/";
    const struct {
        const char* name;
        const char* settings; // nullptr: no settings file at all
        // A missing key and an empty one differ: with InstallDir and JointFile both present but
        // empty the joint path is "", while the absent PointerFile gives "Error".
        std::string installDir, data, joint, pointer;
    } cases[] = {
        {"every key", "[Install]\r\nInstallDir=/opt/tools/\r\n[UseFile]\r\nDataFile=RES.TXT\r\n"
                      "JointFile=JOINT.TXT\r\nPointerFile=PTR.TXT\r\n",
         "/opt/tools/", "/opt/tools/RES.TXT", "/opt/tools/JOINT.TXT", "/opt/tools/PTR.TXT"},
        {"no separator is added", "[Install]\r\nInstallDir=/opt/tools\r\n[UseFile]\r\nDataFile=RES.TXT\r\n",
         "/opt/tools", "/opt/toolsRES.TXT", "/opt/toolsError", "/opt/toolsError"},
        {"no InstallDir: relative paths", "[UseFile]\r\nDataFile=RES.TXT\r\nJointFile=J\r\nPointerFile=P\r\n",
         "Error", "ErrorRES.TXT", "ErrorJ", "ErrorP"},
        {"empty values stay empty", "[Install]\r\nInstallDir=\r\n[UseFile]\r\nDataFile=D\r\nJointFile=\r\n",
         "", "D", "", "Error"},
        {"no settings file", nullptr, "Error", "ErrorError", "ErrorError", "ErrorError"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh directory for each case, so the case without settings cannot pick up the file of
        // the one before.
        TempDir dir;
        if (c.settings)
            writeFile(dir.file("merivand.INI"), c.settings);
        WorkFilePaths paths = formWorkFilePaths(TIniFile(dir.file("merivand.INI")));
        EXPECT_EQ(paths.installDir.bytes(), c.installDir);
        EXPECT_EQ(paths.dataFile.bytes(), c.data);
        EXPECT_EQ(paths.jointFile.bytes(), c.joint);
        EXPECT_EQ(paths.pointerFile.bytes(), c.pointer);
    }
}

TEST(WorkFilePaths, JoinedPathIsCutAt255Bytes)
{
    TempDir dir;
    const std::string installDir = "/" + std::string(248, 'd') + "/"; // 250 bytes
    writeFile(dir.file("m.INI"), "[Install]\nInstallDir=" + installDir + "\n[UseFile]\nDataFile=RESULT.TXT\n"
                                 "JointFile=J.TXT\nPointerFile=P\n");
    WorkFilePaths paths = formWorkFilePaths(TIniFile(dir.file("m.INI")));
    // 250 bytes of directory leave room for 5: "RESULT.TXT" is cut to "RESUL", while "J.TXT" just
    // fits at 255.
    EXPECT_EQ(paths.dataFile.bytes(), installDir + "RESUL");
    EXPECT_EQ(paths.jointFile.bytes(), installDir + "J.TXT");
    EXPECT_EQ(paths.pointerFile.bytes(), installDir + "P");
}

} // namespace
} // namespace merivand
