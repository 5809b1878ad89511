#include "results/EditorLaunch.h"

#include "platform/Errors.h"
#include "results/EditorLaunchFixture.h"
#include "support/InOutCode.h"
#include "support/OrdinaryUser.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace merivand {
namespace {

using test::fileExists;
using test::readFile;
using test::writeFile;

class EditorLaunchFailure : public test::EditorLaunchFixture {};

// Runs the launch and returns the input/output code it failed with, 0 when
// it did not fail.
int launchFailureCode(ProgramState& state)
{
    return test::inOutCodeOf([&] { launchEditor(state); });
}

TEST_F(EditorLaunchFailure, MacroFileFailuresStopBeforeTheStart)
{
    mkdir(dir.file("IS-A-DIR").c_str(), 0755);
    struct Case {
        std::string name;
        std::string editorDir;
        std::string macroFileName;
        std::string macroLines;
        int code;
    };
    const Case cases[] = {
        {"macro directory missing", dir.file("NO-SUCH-DIR") + "/", "JUMP.MAC", "1", io::kPathNotFound},
        {"macro path is a directory", dir.path() + "/", "IS-A-DIR", "1", io::kAccessDenied},
        {"disk full while written", "/dev/", "full", "1", io::kDiskFull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        starts.clear();
        writeProfile({{"EditorDir", c.editorDir},
                      {"MacroFileName", c.macroFileName},
                      {"MacroLines", c.macroLines},
                      {"MacroOutStr[1]", "goto %LineNo%"}});
        state.recordBuffer = "/f.txt,7";

        EXPECT_EQ(launchFailureCode(state), c.code);
        EXPECT_TRUE(starts.empty());
        EXPECT_EQ(state.lineNo, 7); // the parse happened before
    }
    EXPECT_FALSE(fileExists(dir.file("NO-SUCH-DIR")));
}

// The editor folder (EditorDir), the folder of the editor program and
// every folder above them must be the user's or root's, changed by nobody
// else: another user who may change one could swap the editor's link for
// a program of theirs, or read the macro.  Such a launch is refused with
// "access denied", nothing written, nothing started.  A sticky folder
// above (as /tmp) is no risk.  Another user's folder needs root to make.
TEST_F(EditorLaunchFailure, EditorFoldersOthersMayChangeAreRefused)
{
    const std::string bin = dir.file("EDITOR/bin");
    ASSERT_EQ(::mkdir(bin.c_str(), 0700), 0);
    struct Case {
        const char* name;
        std::string changed; // the folder given `mode` (and `owner`)
        mode_t mode;
        uid_t owner; // (uid_t)-1: the user's own
        std::string program;
        bool refused;
    };
    constexpr uid_t own = static_cast<uid_t>(-1);
    const Case cases[] = {
        {"EditorDir open to all", editorDir(), 0777, own, "EDIT.EXE", true},
        {"EditorDir open to its group", editorDir(), 0775, own, "EDIT.EXE", true},
        {"a folder above open to all", dir.path(), 0777, own, "EDIT.EXE", true},
        {"the program's folder open to all", bin, 0777, own, "bin/EDIT.EXE", true},
        {"EditorDir another user's", editorDir(), 0755, test::kSecondUser, "EDIT.EXE", true},
        {"a sticky folder above open to all", dir.path(), 01777, own, "EDIT.EXE", false},
        {"folders of the user's own", editorDir(), 0755, own, "bin/EDIT.EXE", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.owner != own && ::geteuid() != 0) {
            std::cout << "[ NOTE     ] " << c.name << ": needs root to make, left out\n";
            continue;
        }
        starts.clear();
        ::unlink(macroPath().c_str());
        writeProfile({{"EditorPGM", c.program}, {"MacroLines", "1"}, {"MacroOutStr[1]", "goto %LineNo%"}});
        state.recordBuffer = "/f.txt,7";
        ASSERT_EQ(::chmod(c.changed.c_str(), c.mode), 0);
        ASSERT_EQ(::chown(c.changed.c_str(), c.owner, c.owner), 0);

        EXPECT_EQ(launchFailureCode(state), c.refused ? io::kAccessDenied : 0);
        EXPECT_EQ(starts.empty(), c.refused);
        EXPECT_EQ(fileExists(macroPath()), !c.refused);

        ASSERT_EQ(::chown(c.changed.c_str(), ::geteuid(), ::getegid()), 0);
        ASSERT_EQ(::chmod(c.changed.c_str(), 0755), 0);
        ASSERT_EQ(::chmod(dir.path().c_str(), 0700), 0);
    }
}

TEST_F(EditorLaunchFailure, NothingToWriteOnAFullDiskStillStarts)
{
    writeProfile({{"EditorDir", "/dev/"}, {"MacroFileName", "full"}, {"MacroLines", "0"}});
    state.recordBuffer = "/f.txt,7";

    EXPECT_EQ(launchFailureCode(state), 0);
    EXPECT_EQ(starts.size(), 1u);
}

TEST_F(EditorLaunchFailure, ReadOnlyMacroFileIsLeftUntouched)
{
    chmod(dir.path().c_str(), 0755); // the ordinary user must reach the files
    writeFile(macroPath(), "old");
    chmod(macroPath().c_str(), 0444);
    writeProfile({{"MacroLines", "1"}, {"MacroOutStr[1]", "new"}});
    state.recordBuffer = "/f.txt,7";

    // The launch runs as an ordinary user, whom the file's mode refuses; the
    // child's result carries whether it tried to start the editor.
    constexpr int kStarted = 100;
    const int result = test::asOrdinaryUser([&] {
        const int code = launchFailureCode(state);
        return starts.empty() ? code : kStarted;
    });
    EXPECT_EQ(result, io::kAccessDenied);
    EXPECT_EQ(readFile(macroPath()), "old");
}

// The macro file is the user's alone, whatever the umask and whatever mode
// it had; one that is a link is refused with "access denied" before the
// start, and what it points to is left as it was.
TEST_F(EditorLaunchFailure, TheMacroFileIsTheUsersAloneAndNeverALink)
{
    writeProfile({{"MacroLines", "1"}, {"MacroOutStr[1]", "goto %LineNo%"}});
    state.recordBuffer = "/f.txt,7";
    for (const int existing : {-1, 0644}) {
        SCOPED_TRACE(existing);
        if (existing >= 0)
            chmod(macroPath().c_str(), static_cast<mode_t>(existing));
        const mode_t previous = ::umask(0);
        EXPECT_EQ(launchFailureCode(state), 0);
        ::umask(previous);
        struct stat st {};
        ASSERT_EQ(::lstat(macroPath().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }

    starts.clear();
    writeFile(dir.file("precious"), "keep me");
    ASSERT_EQ(::unlink(macroPath().c_str()), 0);
    ASSERT_EQ(::symlink(dir.file("precious").c_str(), macroPath().c_str()), 0);
    EXPECT_EQ(launchFailureCode(state), io::kAccessDenied);
    EXPECT_TRUE(starts.empty());
    EXPECT_EQ(readFile(dir.file("precious")), "keep me");
}

TEST_F(EditorLaunchFailure, AFailedStartIsNotReported)
{
    // No seam here: the real start of a program that does not exist.
    ScopedStarter real(startDetached);
    writeProfile({{"EditorPGM", "no-such-editor"}, {"MacroLines", "1"}, {"MacroOutStr[1]", "kept"}});
    state.recordBuffer = "/f.txt,7";

    EXPECT_NO_THROW(launchEditor(state));
    EXPECT_EQ(readFile(macroPath()), "kept\r\n");
}

} // namespace
} // namespace merivand
