// The whole program with [View] Desktop on, as a real process on a private
// X server, bare and under a window manager: opened on a folder, Return
// searches, the result list's caption counts, Ctrl+C copies a hit, the
// result list and the viewer grow with their windows, and the search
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

    // Sizes the window to `width` x `height` (again, should the window's
    // first placement still come after it) until it is drawn so, and says
    // whether, at `fromCorner` from its bottom right corner, it shows the
    // colour it shows at `inside` (a point of the list as it opened), and
    // at `outsideFromCorner` the colour of its top left corner (its face).
    bool growsTo(const std::string& window, int width, int height, std::pair<int, int> inside,
                 std::pair<int, int> fromCorner, std::pair<int, int> outsideFromCorner)
    {
        // The window as it opened, once its list is drawn.
        std::uint32_t list = 0, face = 0;
        const bool drawn = test::waitUntil([&] {
            const std::optional<test::WindowImage> opened = test::grabWindow(x.display(), window);
            if (!opened)
                return false;
            list = opened->at(inside.first, inside.second);
            face = opened->at(2, 2);
            return list != face;
        }, 30s);
        if (!drawn)
            return false;
        // In the screen's corner, so that the window grown stays on it.
        return test::waitUntil([&] {
            test::runCommand({"xdotool", "windowmove", window, "0", "0", "windowsize", window, std::to_string(width),
                              std::to_string(height)},
                             {{"DISPLAY", x.display()}}, 10s);
            const std::optional<test::WindowImage> image = test::grabWindow(x.display(), window);
            return image && image->width == width && image->height == height &&
                   image->at(width - fromCorner.first, height - fromCorner.second) == list &&
                   image->at(width - outsideFromCorner.first, height - outsideFromCorner.second) == face;
        }, 30s);
    }

    const std::string elsewhere = tmp.file("elsewhere");
};

TEST_P(DesktopRoad, OpenOnAFolderSearchWithReturnCopyAHitAndGrowTheWindows)
{
    writeFile(docs + "/A.TXT", "one\r\ntwo\tfind\r\n");
    writeFile(docs + "/B.TXT", "find me\r\n");

    // "merivand DIR": the window opens there, not in DefaultDir.
    merivand.emplace(std::vector<std::string>{program, docs}, env, tmp.path());
    const std::optional<std::string> mainWindow = test::waitForWindow(x.display(), test::kMainWindowTitle);
    ASSERT_TRUE(mainWindow) << "no main window";
    EXPECT_EQ(currentDirectoryOf(merivand->pid()), docs);

    // Return in the search box searches; the caption counts.
    test::typeKeys(x.display(), *mainWindow, test::desktopSearchKeys("find"));
    const auto resultList = test::waitForWindow(x.display(), "検索文字列リスト — 2 行 / 2 ファイル");
    ASSERT_TRUE(resultList) << "no result list with the counts in its caption";

    // Ctrl+C on the second hit: path:line:text on the clipboard.
    test::typeKeys(x.display(), *resultList, {"Tab", "Tab", "Down", "ctrl+c"});
    EXPECT_TRUE(test::waitUntil([&] { return clipboard() == docs + "/B.TXT:1:find me"; }, 30s)) << clipboard();

    // The list (56, 40, 569 x 289 in 807 x 407) fills the window grown to
    // 980 x 660: 182 pixels right of it, 78 below it, as designed (less the
    // frame of a window manager).
    EXPECT_TRUE(growsTo(*resultList, 980, 660, {300, 250}, {190, 90}, {170, 30}))
        << "the result list does not fill its window";

    // The viewer (list 30, 24, 730 x 480 in 800 x 600; its button below).
    test::typeKeys(x.display(), *resultList, {"shift+Tab", "shift+Tab", "space"});
    const auto viewer = test::waitForWindow(x.display(), test::literalPattern(docs + "/B.TXT"));
    ASSERT_TRUE(viewer) << "no viewer";
    EXPECT_TRUE(growsTo(*viewer, 960, 680, {400, 400}, {60, 110}, {20, 60})) << "the viewer's list does not fill it";
    EXPECT_TRUE(merivand->running());
}

TEST_P(DesktopRoad, TheSearchHistoryIsKeptFromOneStartToTheNext)
{
    writeFile(docs + "/A.TXT", "find\r\n");
    writeFile(tmp.file("merivand.INI"), test::searchSettings(docs, work, "[View]\r\nDesktop=1\r\n"));
    const std::string history = tmp.file("state/merivand/history");

    merivand.emplace(std::vector<std::string>{program}, env, tmp.path());
    const auto mainWindow = test::waitForWindow(x.display(), test::kMainWindowTitle);
    ASSERT_TRUE(mainWindow) << "no main window";
    test::typeKeys(x.display(), *mainWindow, test::desktopSearchKeys("find"));
    ASSERT_TRUE(test::waitForWindow(x.display(), "検索文字列リスト — 1 行 / 1 ファイル"));
    EXPECT_TRUE(test::waitUntil([&] { return readFile(history) == "find\n"; }, 30s)) << readFile(history);
    // The program ends as a desktop session ends it, at once.
    merivand.reset();

    // The next start searches for another string with Return: the file then
    // holds both, the first one read back from the file at start.
    merivand.emplace(std::vector<std::string>{program}, env, tmp.path());
    const auto again = test::waitForWindow(x.display(), test::kMainWindowTitle);
    ASSERT_TRUE(again) << "no main window at the second start";
    test::typeKeys(x.display(), *again, test::desktopSearchKeys("more"));
    EXPECT_TRUE(test::waitUntil([&] { return readFile(history) == "find\nmore\n"; }, 30s)) << readFile(history);
    struct stat status {};
    ASSERT_EQ(::stat(history.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

INSTANTIATE_TEST_SUITE_P(, DesktopRoad, ::testing::ValuesIn(test::kEveryWindowManager),
                         [](const auto& info) { return test::windowManagerName(info.param); });

} // namespace
} // namespace merivand
