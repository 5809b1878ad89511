// Settings files that no editor would write: binary, huge, without any line
// end, with NUL bytes, or replaced by something else while the program
// runs.  No read fails or waits: each gives the value the profile rules
// find, or its default.

#include "app/ProgramState.h"
#include "platform/CodePage.h"
#include "platform/ProfileFile.h"
#include "results/DisplayCommand.h"
#include "settings/TIniFile.h"
#include "support/TempDir.h"
#include "workfiles/WorkFilePaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace merivand {
namespace {

using namespace std::string_literals;
using test::TempDir;
using test::writeFile;

// Bytes of every value from a fixed pseudo-random sequence, line ends of
// each kind among them; no "[", so that the noise never opens a section.
std::string binaryNoise(std::size_t size)
{
    std::string bytes;
    bytes.reserve(size);
    unsigned state = 12345;
    while (bytes.size() < size) {
        state = state * 1103515245u + 12345u;
        const char byte = static_cast<char>(state >> 16);
        bytes += byte == '[' ? '(' : byte;
    }
    return bytes;
}

class HostileSettings : public ::testing::Test {
protected:
    HostileSettings() { setActiveCodePage(CodePage::ShiftJis); }

    std::string path() const { return dir.file("merivand.INI"); }
    TIniFile settings() const { return TIniFile(path()); }

    TempDir dir;
};

TEST_F(HostileSettings, BinaryAndMalformedFilesGiveWhatTheRulesFind)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::string section;
        std::string key;
        std::string text; // the text read, default "Error"
    };
    const std::string noise = binaryNoise(64 * 1024);
    const std::vector<Case> cases = {
        {"noise, then a section", noise + "\r\n[Editor]\r\nEditorName=VIM\r\n", "Editor", "EditorName", "VIM"},
        {"noise inside the section", "[Editor]\r\n"s + noise + "\r\nEditorName=VIM\r\n", "Editor", "EditorName",
         "VIM"},
        {"only NUL bytes", std::string(1 << 20, '\0'), "Editor", "EditorName", "Error"},
        {"NUL after the header's bracket", "[Editor]\0junk\r\nEditorName=VIM\r\n"s, "Editor", "EditorName", "VIM"},
        {"NUL inside the section name", "[Ed\0itor]\r\nEditorName=VIM\r\n"s, "Editor", "EditorName", "Error"},
        {"NUL inside the key name", "[Editor]\r\nEditor\0Name=VIM\r\n"s, "Editor", "EditorName", "Error"},
        {"value ends at its NUL", "[Editor]\r\nEditorName=VI\0M\r\n"s, "Editor", "EditorName", "VI"},
        {"value that is only a NUL", "[Editor]\r\nEditorName=\0VIM\r\n"s, "Editor", "EditorName", ""},
        {"Ctrl-Z after the value", "[Editor]\r\nEditorName=VIM\x1A\x1A\r\n"s, "Editor", "EditorName", "VIM"},
        {"CR alone ends lines", "[Editor]\rEditorName=VIM\r"s, "Editor", "EditorName", "VIM"},
        {"LF alone ends lines", "[Editor]\nEditorName=VIM\n"s, "Editor", "EditorName", "VIM"},
        {"no line end at the very end", "[Editor]\r\nEditorName=VIM"s, "Editor", "EditorName", "VIM"},
        {"no line end at all", "[Editor] EditorName=VIM"s, "Editor", "EditorName", "Error"},
        {"malformed Shift JIS kept as bytes", "[Editor]\r\nEditorName=\x81\xFF\xFD\x83\r\n"s, "Editor", "EditorName",
         "\x81\xFF\xFD\x83"s},
        {"value longer than 255 bytes", "[Editor]\r\nEditorName="s + std::string(70000, 'v') + "\r\n", "Editor",
         "EditorName", std::string(255, 'v')},
        {"unclosed header is a key line", "[Editor\r\nEditorName=VIM\r\n"s, "Editor", "EditorName", "Error"},
        {"byte-order mark then the section", "\xEF\xBB\xBF[Editor]\r\nEditorName=VIM\r\n"s, "Editor", "EditorName",
         "VIM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(path(), c.bytes);
        EXPECT_EQ(settings().readString(c.section, c.key, "Error").bytes(), c.text);
    }
}

TEST_F(HostileSettings, IntegerAndBooleanReadsOfBinaryValues)
{
    struct Case {
        std::string value;
        std::int32_t integer; // default -1
        bool boolean;         // default true
    };
    const std::vector<Case> cases = {
        {"1\0garbage"s, 1, true},
        {"\0"s + "1", -1, true},
        {"0\0"s, 0, false},
        {"0x\0"s + "1", -1, true},
        {"$\x83\x65"s, -1, true},
        {"\xFF\xFE"s, -1, true},
        {"99999999999999999999", -1, true},
        {"-$80000000", INT32_MIN, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        writeFile(path(), "[Editor]\r\nEditorUse=" + c.value + "\r\n");
        EXPECT_EQ(settings().readInteger("Editor", "EditorUse", -1), c.integer);
        EXPECT_EQ(settings().readBool("Editor", "EditorUse", true), c.boolean);
    }
}

// 50 MB of lines or of one line: the key at the far end is found, a file
// without any line end is one line and holds no key, and the reads do not
// fail.
TEST_F(HostileSettings, HugeFiles)
{
    const std::size_t size = 50u << 20;
    std::string lines;
    lines.reserve(size + 64);
    while (lines.size() < size)
        lines += "Key=some value of a line\r\n";

    writeFile(path(), "[Other]\r\n" + lines + "[Editor]\r\nEditorUse=1\r\n");
    EXPECT_TRUE(settings().readBool("Editor", "EditorUse", false));

    writeFile(path(), "[Editor]\r\n" + lines + "EditorUse=1\r\n");
    EXPECT_TRUE(settings().readBool("Editor", "EditorUse", false));
    EXPECT_EQ(settings().readString("Editor", "Key", "Error"), "some value of a line");

    std::string oneLine = "[Editor]";
    oneLine.resize(size, 'x');
    writeFile(path(), oneLine + "\nEditorUse=1");
    // The header line is one line of 50 MB whose "]" is its 8th byte: the
    // section is there, and the key after it too.
    EXPECT_TRUE(settings().readBool("Editor", "EditorUse", false));

    std::string noLineEnd(size, '=');
    noLineEnd.replace(0, 22, "[Editor] EditorUse=1 x");
    writeFile(path(), noLineEnd);
    EXPECT_FALSE(settings().readBool("Editor", "EditorUse", false));
    EXPECT_EQ(settings().readString("Editor", "EditorUse", "Error"), "Error");
}

// Between two reads the settings path changes under the program.  Every
// read sees the file as it is then; what is no regular file gives the
// default at once, without being read or waited on.
TEST_F(HostileSettings, FileReplacedWhileTheProgramRuns)
{
    struct Case {
        const char* what;
        std::function<void(const std::string&)> change;
        std::string text; // [Editor] EditorName afterwards, default "Error"
    };
    const std::vector<Case> cases = {
        {"deleted", [](const std::string& p) { ::unlink(p.c_str()); }, "Error"},
        {"truncated to nothing", [](const std::string& p) { writeFile(p, ""); }, "Error"},
        {"replaced by a new file",
         [this](const std::string& p) {
             writeFile(dir.file("new.INI"), "[Editor]\r\nEditorName=EMACS\r\n");
             ASSERT_EQ(std::rename(dir.file("new.INI").c_str(), p.c_str()), 0);
         },
         "EMACS"},
        {"replaced by a directory", [](const std::string& p) { ::unlink(p.c_str()); ::mkdir(p.c_str(), 0700); },
         "Error"},
        {"replaced by a FIFO", [](const std::string& p) { ::unlink(p.c_str()); ::mkfifo(p.c_str(), 0600); }, "Error"},
        {"replaced by a link to /dev/zero",
         [](const std::string& p) { ::unlink(p.c_str()); ::symlink("/dev/zero", p.c_str()); }, "Error"},
        {"replaced by a link to itself",
         [](const std::string& p) { ::unlink(p.c_str()); ::symlink(p.c_str(), p.c_str()); }, "Error"},
        {"replaced by binary noise", [](const std::string& p) { writeFile(p, binaryNoise(4096)); }, "Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::rmdir(path().c_str());
        ::unlink(path().c_str());
        writeFile(path(), "[Editor]\r\nEditorName=VIM\r\n");
        const TIniFile ini = settings();
        ASSERT_EQ(ini.readString("Editor", "EditorName", "Error"), "VIM");
        c.change(path());
        EXPECT_EQ(ini.readString("Editor", "EditorName", "Error").bytes(), c.text);
    }
}

// The display command reads EditorUse anew every time: a settings file
// that turns into a FIFO or a directory meanwhile gives false, and the
// viewer opens, without waiting on the FIFO.
TEST_F(HostileSettings, DisplayCommandWhileTheSettingsFileTurnsIntoSomethingElse)
{
    ProgramState state;
    state.settings.emplace(path());
    state.paths.dataFile = ShortString(dir.file("DATA.TXT"));
    state.paths.jointFile = ShortString(dir.file("JOINT.TXT"));
    state.paths.pointerFile = ShortString(dir.file("POINTER.TXT"));
    writeFile(dir.file("JOINT.TXT"), "/a/file,3\r\n");
    state.jointFile.bind(state.paths.jointFile.view());
    state.pointerFile.bind(state.paths.pointerFile.view());

    std::vector<std::string> opened;
    const DisplayActions actions{[&] { opened.push_back("editor"); }, [&] { opened.push_back("viewer"); }};

    writeFile(path(), "[Editor]\r\nEditorUse=1\r\n");
    runDisplayCommand(state, 0, actions);
    ::unlink(path().c_str());
    ::mkfifo(path().c_str(), 0600);
    runDisplayCommand(state, 0, actions);
    ::unlink(path().c_str());
    writeFile(path(), "\0\0\r\n[Editor]\r\nEditorUse=-1\r\n"s);
    runDisplayCommand(state, 0, actions);
    ::unlink(path().c_str());
    ::mkdir(path().c_str(), 0700);
    runDisplayCommand(state, 0, actions);

    EXPECT_EQ(opened, (std::vector<std::string>{"editor", "viewer", "editor", "viewer"}));
    EXPECT_EQ(test::readFile(dir.file("POINTER.TXT")), "/a/file,3\r\n");
}

// The start-up keys from a binary settings file: every key missing, so
// every work-file path is "Error" twice.
TEST_F(HostileSettings, WorkFilePathsFromABinaryFile)
{
    writeFile(path(), binaryNoise(1 << 20));
    const WorkFilePaths paths = formWorkFilePaths(settings());
    EXPECT_EQ(paths.installDir, "Error");
    EXPECT_EQ(paths.dataFile, "ErrorError");
    EXPECT_EQ(paths.jointFile, "ErrorError");
    EXPECT_EQ(paths.pointerFile, "ErrorError");
}

// A settings file that another user could have written (theirs, or open
// to others) would name their folders as the work files' or their program
// as the editor: it is never read, every key gives its default, and the
// start refuses it.  The user's own file, or root's, closed to others, is
// read.  Another user's file needs root to make.
TEST_F(HostileSettings, ASettingsFileOthersMayWriteIsNotRead)
{
    struct Case {
        const char* name;
        mode_t mode;
        uid_t owner; // (uid_t)-1: the user's own
        bool refused;
    };
    constexpr uid_t own = static_cast<uid_t>(-1);
    const Case cases[] = {
        {"the user's own, 0644", 0644, own, false},
        {"the user's own, 0666", 0666, own, true},
        {"the user's own, 0664", 0664, own, true},
        {"another user's, 0644", 0644, 1, true},
        {"another user's, 0600", 0600, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.owner != own && ::geteuid() != 0) {
            std::printf("[ NOTE     ] %s: needs root to make, left out\n", c.name);
            continue;
        }
        writeFile(path(), "[Install]\r\nInstallDir=/theirs/\r\n");
        ASSERT_EQ(::chmod(path().c_str(), c.mode), 0);
        ASSERT_EQ(::chown(path().c_str(), c.owner, c.owner), 0);
        EXPECT_EQ(settings().readString("Install", "InstallDir", "Error"), c.refused ? "Error" : "/theirs/");
        EXPECT_EQ(isRefusedProfile(path()), c.refused);
        ASSERT_EQ(::unlink(path().c_str()), 0);
    }
    EXPECT_FALSE(isRefusedProfile(path())); // no file at all: nothing to refuse
}

} // namespace
} // namespace merivand
