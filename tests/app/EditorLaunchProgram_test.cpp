// The whole program as a real process on a virtual X display, with the
// external editor switched on: a search, the display command, and the
// editor (a recording stand-in) started with the macro file beside it.
#include "app/XvfbProgram.h"
#include "platform/RecordingProgram.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace merivand {
namespace {

using test::ChildProcess;
using test::RecordingProgram;
using test::readFile;
using test::TempDir;
using test::VirtualDisplay;
using test::writeFile;

std::string realPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

class EditorLaunchProgram : public ::testing::Test {
protected:
    TempDir dir;
    VirtualDisplay display;
};

TEST_F(EditorLaunchProgram, DisplayingAHitStartsTheEditorAndKeepsTheResultListOpen)
{
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";

    // The program, with its settings file beside it.
    const std::string program = dir.file("merivand");
    std::filesystem::copy_file(MERIVAND_PROGRAM, program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    std::filesystem::create_directories(dir.file("docs"));
    std::filesystem::create_directories(dir.file("work"));
    std::filesystem::create_directories(dir.file("ed"));
    const std::string hitFile = dir.file("docs") + "/-a b, it's \"x\" $y.txt";
    writeFile(hitFile, "first line\r\nsecond\r\nthe needle here\r\nlast\r\n");
    writeFile(dir.file("docs") + "/other.txt", "no hit\r\n");
    RecordingProgram editor(dir.file("ed"), "editor");
    writeFile(dir.file("merivand.INI"),
              "[Default]\r\nDefaultDir=" + dir.file("docs") +
                  "\r\n"
                  "[Install]\r\nInstallDir=" + dir.file("work") +
                  "/\r\n"
                  "[UseFile]\r\nDataFile=DATA.TXT\r\nJointFile=JOINT.TXT\r\nPointerFile=POINTER.TXT\r\n"
                  "[Editor]\r\nEditorUse=1\r\nEditorName=Rec\r\n"
                  "[Rec]\r\nEditorDir=" + dir.file("ed") +
                  "/\r\n"
                  "EditorPGM=editor\r\nMacroFileName=jump.mac\r\n"
                  "StartParam=-S %MacroFile% --line %LineNo% -- %EditFile%\r\n"
                  "MacroLines=2\r\nMacroOutStr[1]=open %EditFile%\r\nMacroOutStr[2]=goto %LineNo%\r\n");

    ChildProcess merivand({program}, {"DISPLAY=" + display.name(), "XDG_RUNTIME_DIR=" + dir.path()});
    ASSERT_TRUE(merivand.started());

    // The main window opens with the focus on Btn_Exec; two steps back in
    // the tab order is ComboBox1, two on from there Btn_Exec again.
    ASSERT_TRUE(display.focusWindow("検索ディレクトリ指定")) << "no main window";
    ASSERT_TRUE(display.xdotool("key shift+Tab shift+Tab"));
    ASSERT_TRUE(display.xdotool("type needle"));
    ASSERT_TRUE(display.xdotool("key Tab Tab space"));

    // The result list opens with the one hit selected and Btn_Edit focused.
    ASSERT_TRUE(display.focusWindow("検索文字列リスト")) << "no result list";
    ASSERT_TRUE(display.xdotool("key space"));

    ASSERT_TRUE(editor.waitForStart()) << "the editor was not started";
    EXPECT_EQ(editor.arguments(), (std::vector<std::string>{"-S", "jump.mac", "--line", "3", "--", hitFile}));
    EXPECT_EQ(editor.facts().at("cwd"), realPath(dir.file("ed")));
    EXPECT_EQ(readFile(dir.file("ed") + "/jump.mac"), "open " + hitFile + "\r\ngoto 3\r\n");
    EXPECT_EQ(readFile(dir.file("work") + "/POINTER.TXT"), hitFile + ",3\r\n");

    // The launch waited for nothing: the result list is still up, and the
    // program goes on.
    EXPECT_TRUE(display.hasWindow("検索文字列リスト"));
    EXPECT_TRUE(merivand.running());
}

} // namespace
} // namespace merivand
