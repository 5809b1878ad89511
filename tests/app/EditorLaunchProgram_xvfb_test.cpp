// The whole program as a real process on a virtual X display, with the
// external editor switched on: a search, the display command, and the
// editor (a recording stand-in) started with the macro file beside it.
#include "ProgramUnderX.h"
#include "support/RecordingProgram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <unistd.h>
#include <vector>

namespace merivand {
namespace {

using namespace std::chrono_literals;
using test::waitUntilGone;
using test::RecordingProgram;
using test::readFile;
using test::writeFile;

std::string realPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// The program on its X server with a hit to display in docs/; each test
// writes the settings that switch the editor on and makes ed/ holding the
// editor, a recording stand-in, when it wants one there.
// Run once on a bare X server and once under a window manager.
class EditorLaunchProgram : public test::ProgramUnderX {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramUnderX::SetUp());
        writeFile(hitFile, "first line\r\nsecond\r\nthe needle here\r\nlast\r\n");
        writeFile(docs + "/other.txt", "no hit\r\n");
    }

    // Settings with the editor on, its profile's EditorDir as given.
    void writeSettings(const std::string& editorDir)
    {
        writeFile(tmp.file("merivand.INI"),
                  "[Default]\r\nDefaultDir=" + docs + "\r\n[Install]\r\nInstallDir=" + work +
                      "/\r\n[UseFile]\r\nDataFile=DATA.TXT\r\nJointFile=JOINT.TXT\r\nPointerFile=POINTER.TXT\r\n"
                      "[Editor]\r\nEditorUse=1\r\nEditorName=Rec\r\n"
                      "[Rec]\r\nEditorDir=" + editorDir + "\r\nEditorPGM=editor\r\nMacroFileName=jump.mac\r\n"
                      "StartParam=-S %MacroFile% --line %LineNo% -- %EditFile%\r\n"
                      "MacroLines=2\r\nMacroOutStr[1]=open %EditFile%\r\nMacroOutStr[2]=goto %LineNo%\r\n");
    }

    // Starts the program, searches for "needle" and returns the result
    // list's window, its one hit selected and Btn_Edit holding the focus;
    // nothing after a failure.
    std::string startAndSearchForTheNeedle()
    {
        startAndSearchFor("needle");
        if (HasFatalFailure())
            return "";
        const auto resultList = test::waitForWindow(x.display(), test::kResultListTitle);
        if (!resultList)
            ADD_FAILURE() << "no result list";
        return resultList.value_or("");
    }

    void expectTheEditorStartedAtTheHit(const RecordingProgram& editor)
    {
        ASSERT_TRUE(editor.waitForStart()) << "the editor was not started";
        EXPECT_EQ(editor.arguments(), (std::vector<std::string>{"-S", "jump.mac", "--line", "3", "--", hitFile}));
        EXPECT_EQ(editor.facts().at("cwd"), realPath(tmp.file("ed")));
        EXPECT_EQ(readFile(tmp.file("ed") + "/jump.mac"), "open " + hitFile + "\r\ngoto 3\r\n");
    }

    const std::string hitFile = docs + "/-a b, it's \"x\" $y.txt";
};

TEST_P(EditorLaunchProgram, DisplayingAHitStartsTheEditorAndKeepsTheResultListOpen)
{
    std::filesystem::create_directories(tmp.file("ed"));
    RecordingProgram editor(tmp.file("ed"), "editor");
    writeSettings(tmp.file("ed") + "/");
    const std::string resultList = startAndSearchForTheNeedle();
    ASSERT_FALSE(resultList.empty());
    test::typeKeys(x.display(), resultList, {"space"});

    expectTheEditorStartedAtTheHit(editor);
    EXPECT_EQ(readFile(work + "/POINTER.TXT"), hitFile + ",3\r\n");
    // The launch waited for nothing: the result list is still up, and the
    // program goes on.
    EXPECT_EQ(test::findWindows(x.display(), test::kResultListTitle).size(), 1u);
    EXPECT_TRUE(merivand->running());
}

TEST_P(EditorLaunchProgram, AMissingEditorFolderIsReportedAndTheNextDisplayReadsTheProfileAnew)
{
    writeSettings(tmp.file("ed") + "/"); // ed/ does not exist yet
    const std::string resultList = startAndSearchForTheNeedle();
    ASSERT_FALSE(resultList.empty());
    test::typeKeys(x.display(), resultList, {"space"});

    // The macro file cannot be created in the missing folder: the error
    // box, titled with the application title alone.
    const auto errorBox = test::waitForWindow(x.display(), "Merivand");
    ASSERT_TRUE(errorBox) << "no error box";
    test::typeKeys(x.display(), *errorBox, {"Return"});
    ASSERT_TRUE(waitUntilGone(x.display(), "Merivand"));
    EXPECT_EQ(readFile(work + "/POINTER.TXT"), hitFile + ",3\r\n"); // handed over before
    EXPECT_EQ(test::findWindows(x.display(), test::kResultListTitle).size(), 1u);

    // With the folder there, the same result list starts the editor.
    std::filesystem::create_directories(tmp.file("ed"));
    RecordingProgram editor(tmp.file("ed"), "editor");
    test::typeKeys(x.display(), resultList, {"space"});
    expectTheEditorStartedAtTheHit(editor);
    EXPECT_TRUE(merivand->running());
}

// A hit in a file whose path is about 300 bytes, opened by the shipped GVim
// profile of examples/merivand.INI as the program's scripts set it up for a
// user (settings-file.sh, editor-dir.sh), with the editor switched on: GVim
// opens that very file on the hit's line, without an error.  A probe that
// Vim runs once it is ready (VIMINIT) writes where it landed.
TEST_P(EditorLaunchProgram, AHitAtA300BytePathOpensInTheShippedGVimProfileOnItsLine)
{
    const std::string home = tmp.file("home");
    const std::string deep = docs + "/" + std::string(120, 'a') + "/" + std::string(120, 'b');
    std::filesystem::create_directories(deep);
    std::filesystem::create_directories(home);
    const std::string file = deep + "/" + std::string(300 - deep.size() - 5, 'n') + ".txt";
    ASSERT_EQ(file.size(), 300u);
    std::string text;
    for (int n = 1; n <= 400; ++n)
        text += (n == 155 ? "the zebra line " : "line ") + std::to_string(n) + "\n";
    writeFile(file, text);

    const test::Environment asTheUser{{"HOME", home}, {"XDG_DATA_HOME", ""}};
    const std::string scripts = MERIVAND_SOURCE_DIR "/scripts/";
    ASSERT_EQ(test::runCommand({"bash", scripts + "settings-file.sh", tmp.file("merivand.INI")}, asTheUser).status, 0);
    ASSERT_EQ(test::runCommand({"bash", scripts + "editor-dir.sh", "gvim", "gvim"}, asTheUser).status, 0)
        << "gvim is not installed (scripts/setup.sh installs it)";
    std::string settings = readFile(tmp.file("merivand.INI"));
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"\nDefaultDir=" + home + "\n", "\nDefaultDir=" + docs + "\n"},
                                   {"\nEditorUse=0\n", "\nEditorUse=1\n"}}) {
        const auto at = settings.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        settings.replace(at, from.size(), to);
    }
    ASSERT_NE(settings.find("\nEditorName=GVim\n"), std::string::npos);
    writeFile(tmp.file("merivand.INI"), settings);

    const std::string landed = tmp.file("landed.txt");
    env.insert(env.end(), asTheUser.begin(), asTheUser.end());
    env.emplace_back("MERIVAND_LANDED", landed);
    env.emplace_back("VIMINIT", "au VimEnter * call writefile([line('.'), v:errmsg, expand('%:p')],"
                                " $MERIVAND_LANDED . '.tmp') | call rename($MERIVAND_LANDED . '.tmp', $MERIVAND_LANDED) | qa!");
    // The user's settings have [View] Desktop on: typed keys and Return in
    // the one window search, and Return on the hit opens it.
    merivand.emplace(std::vector<std::string>{program}, env, tmp.path());
    const std::optional<std::string> window = test::waitForWindow(x.display(), test::kDesktopWindowTitle);
    ASSERT_TRUE(window) << "no desktop window";
    test::typeKeys(x.display(), *window, {"z", "e", "b", "r", "a", "Return"});
    // Once the hit is listed (Ctrl+C copies it), Return on it opens it.
    ASSERT_TRUE(test::waitUntil([&] {
        test::typeKeys(x.display(), *window, {"ctrl+c"});
        return test::runCommand({"xclip", "-o", "-selection", "clipboard"}, {{"DISPLAY", x.display()}},
                                std::chrono::seconds(10))
                   .output == file + ":155:the zebra line 155";
    }, std::chrono::seconds(60))) << "the hit is not listed";
    test::typeKeys(x.display(), *window, {"alt+i", "Return"});

    ASSERT_TRUE(RecordingProgram::waitForFile(landed, std::chrono::seconds(60))) << "GVim wrote no result";
    EXPECT_EQ(readFile(landed), "155\n\n" + file + "\n");
    EXPECT_EQ(readFile(home + "/.local/share/merivand/POINTER.TXT"), file + ",155\r\n");
    EXPECT_TRUE(merivand->running());
}

INSTANTIATE_TEST_SUITE_P(, EditorLaunchProgram, ::testing::ValuesIn(test::kEveryWindowManager),
                         [](const auto& info) { return test::windowManagerName(info.param); });

} // namespace
} // namespace merivand
