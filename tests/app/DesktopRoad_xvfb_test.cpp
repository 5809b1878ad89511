// The whole program with [View] Desktop on, as a real process on a private
// X server, bare and under a window manager: opened on a folder, typed keys
// search with Return in the one window, Ctrl+C copies the first hit, Return
// opens it, the hits and the preview fill the maximised window, and the search
// history outlives the process.
#include "ProgramUnderX.h"

#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace merivand {
namespace {

using namespace std::chrono_literals;
using test::readFile;
using test::writeFile;

std::string currentDirectoryOf(pid_t pid)
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/cwd", error).string();
}

class DesktopRoad : public test::ProgramUnderX {
protected:
    void SetUp() override
    {
        ProgramUnderX::SetUp();
        ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
        env.emplace_back("XDG_STATE_HOME", tmp.file("state"));
        writeFile(tmp.file("merivand.INI"), test::searchSettings(elsewhere, work, "[View]\r\nDesktop=1\r\n"));
    }

    std::string clipboard() const
    {
        return test::runCommand({"xclip", "-o", "-selection", "clipboard"}, {{"DISPLAY", x.display()}}, 10s).output;
    }

    const std::string elsewhere = tmp.file("elsewhere");
};

TEST_P(DesktopRoad, OpenOnAFolderTypeReturnCopyAndOpenTheFirstHitInOneWindow)
{
    writeFile(docs + "/A.TXT", "one\r\ntwo\tfind\r\n");
    writeFile(docs + "/B.TXT", "find me\r\n");

    // "merivand DIR": the window opens there, not in DefaultDir.
    merivand.emplace(std::vector<std::string>{program, docs}, env, tmp.path());
    const std::optional<std::string> window = test::waitForWindow(x.display(), test::kDesktopWindowTitle);
    ASSERT_TRUE(window) << "no desktop window";
    EXPECT_EQ(currentDirectoryOf(merivand->pid()), docs);

    // Typed keys go straight into the search box; Return searches, and
    // Ctrl+C right after it, without a click, copies the first hit.
    test::typeKeys(x.display(), *window, {"f", "i", "n", "d", "Return"});
    EXPECT_TRUE(test::waitUntil([&] {
        test::typeKeys(x.display(), *window, {"ctrl+c"});
        return clipboard() == docs + "/A.TXT:2:two\tfind";
    }, 30s)) << clipboard();
    // The hits are in the same window: no other window opened.
    EXPECT_EQ(test::programWindowCount(x.display()), 1u);

    // Return on the first hit opens it in the viewer.
    test::typeKeys(x.display(), *window, {"alt+i", "Return"});
    const auto viewer = test::waitForWindow(x.display(), test::literalPattern(docs + "/A.TXT"));
    ASSERT_TRUE(viewer) << "no viewer";
    EXPECT_TRUE(merivand->running());
}

TEST_P(DesktopRoad, ASecondStartOnAnotherFolderPointsTheOneWindowThere)
{
    const std::string second = tmp.file("second");
    ASSERT_EQ(::mkdir(second.c_str(), 0700), 0);
    writeFile(docs + "/A.TXT", "find in docs\r\n");
    writeFile(second + "/B.TXT", "find in second\r\n");
    merivand.emplace(std::vector<std::string>{program, docs}, env, tmp.path());
    const std::optional<std::string> window = test::waitForWindow(x.display(), test::kDesktopWindowTitle);
    ASSERT_TRUE(window) << "no desktop window";

    // "merivand DIR2" while it runs: that start ends at once, with 0.
    test::ChildProcess again({program, second}, env, tmp.path());
    EXPECT_EQ(again.waitForExit(60s), std::optional<int>(0));
    EXPECT_EQ(test::findWindows(x.display(), test::kDesktopWindowTitle).size(), 1u);

    // The one window searches DIR2 now, the search box still taking keys.
    test::typeKeys(x.display(), *window, {"f", "i", "n", "d", "Return"});
    EXPECT_TRUE(test::waitUntil([&] {
        test::typeKeys(x.display(), *window, {"ctrl+c"});
        return clipboard() == second + "/B.TXT:1:find in second";
    }, 30s)) << clipboard();
    EXPECT_TRUE(merivand->running());
}

TEST_P(DesktopRoad, ABadFolderArgumentIsShownInTheErrorBox)
{
    const std::string missing = tmp.file("no such folder");
    merivand.emplace(std::vector<std::string>{program, missing}, env, tmp.path());
    const std::optional<std::string> box = test::waitForWindow(x.display(), "^Merivand$");
    ASSERT_TRUE(box) << "no error box";
    EXPECT_TRUE(test::showsErrorMessage(x.display(), *box, program, env,
                                        "引数が正しくありません: unexpected argument " + missing));
    EXPECT_TRUE(test::findWindows(x.display(), test::kDesktopWindowTitle).empty());
    test::typeKeys(x.display(), *box, {"Return"});
    EXPECT_EQ(merivand->waitForExit(60s), std::optional<int>(2));
}

TEST_P(DesktopRoad, MaximisedTheHitsAndThePreviewFillTheWindow)
{
    std::string text;
    for (int i = 1; i <= 200; ++i)
        text += "find line " + std::to_string(i) + "\r\n";
    writeFile(docs + "/A.TXT", text);
    merivand.emplace(std::vector<std::string>{program, docs}, env, tmp.path());
    const std::optional<std::string> window = test::waitForWindow(x.display(), test::kDesktopWindowTitle);
    ASSERT_TRUE(window) << "no desktop window";
    test::typeKeys(x.display(), *window, {"f", "i", "n", "d", "Return"});
    const test::Environment display{{"DISPLAY", x.display()}};
    // Under a window manager the window is maximised as its title bar's
    // button does it, by the window manager on the window's _NET_WM_STATE;
    // bare, nobody maximises, so the window is grown to the screen.
    const bool managed = GetParam() != test::WindowManager::None;
    if (managed) {
        EXPECT_EQ(test::runCommand({"wmctrl", "-i", "-r", *window, "-b", "add,maximized_vert,maximized_horz"},
                                   display, 10s).status, 0);
    }
    const auto maximised = [&] {
        const std::string state = test::runCommand({"xprop", "-id", *window, "_NET_WM_STATE"}, display, 10s).output;
        return state.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos &&
               state.find("_NET_WM_STATE_MAXIMIZED_HORZ") != std::string::npos;
    };
    // Grown to the whole screen, the table (left) and the preview (right)
    // reach down to the status bar: near the bottom of each half, the
    // pixels show the lists' base colour, not the window's face.
    bool filled = test::waitUntil([&] {
        if (!managed) {
            test::runCommand({"xdotool", "windowmove", *window, "0", "0", "windowsize", *window,
                              std::to_string(kScreenWidth), std::to_string(kScreenHeight - 40)}, display, 10s);
        } else if (!maximised()) {
            return false;
        }
        const std::optional<test::WindowImage> image = test::grabWindow(x.display(), *window);
        if (!image || image->width < kScreenWidth - 20 || image->height < kScreenHeight - 80)
            return false;
        const std::uint32_t face = image->at(2, 2);
        const int y = image->height - 90;
        return image->at(image->width / 4, y) != face && image->at(image->width * 3 / 4, y) != face &&
               image->at(image->width - 40, y) != face;
    }, 30s);
    if (managed) {
        EXPECT_TRUE(maximised()) << "the window manager did not maximise the window";
    }
    EXPECT_TRUE(filled) << "a blank part in the grown window";
}

TEST_P(DesktopRoad, TheSearchHistoryIsKeptFromOneStartToTheNext)
{
    writeFile(docs + "/A.TXT", "find\r\n");
    writeFile(tmp.file("merivand.INI"), test::searchSettings(docs, work, "[View]\r\nDesktop=1\r\n"));
    const std::string history = tmp.file("state/merivand/history");

    merivand.emplace(std::vector<std::string>{program}, env, tmp.path());
    const auto window = test::waitForWindow(x.display(), test::kDesktopWindowTitle);
    ASSERT_TRUE(window) << "no desktop window";
    test::typeKeys(x.display(), *window, {"f", "i", "n", "d", "Return"});
    EXPECT_TRUE(test::waitUntil([&] { return readFile(history) == "find\n"; }, 30s)) << readFile(history);
    // The program ends as a desktop session ends it, at once.
    merivand.reset();

    // The next start shows the last string, selected: typing replaces it.
    merivand.emplace(std::vector<std::string>{program}, env, tmp.path());
    const auto again = test::waitForWindow(x.display(), test::kDesktopWindowTitle);
    ASSERT_TRUE(again) << "no desktop window at the second start";
    test::typeKeys(x.display(), *again, {"m", "o", "r", "e", "Return"});
    EXPECT_TRUE(test::waitUntil([&] { return readFile(history) == "find\nmore\n"; }, 30s)) << readFile(history);
    struct stat status {};
    ASSERT_EQ(::stat(history.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

INSTANTIATE_TEST_SUITE_P(, DesktopRoad, ::testing::ValuesIn(test::kEveryWindowManager),
                         [](const auto& info) { return test::windowManagerName(info.param); });

} // namespace
} // namespace merivand
