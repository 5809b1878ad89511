// The whole program with [View] Desktop on, as a real process on a private
// X server, bare and under a window manager: the replacement typed into
// its box after a click there, 置換 clicked, the plan's window with a file
// unticked by a click on its box, 置換する clicked, then 元に戻す in the
// status bar; files in Shift JIS, EUC-JP and UTF-8 checked against iconv.
//
// The clicks land where the window's layout puts its controls at the size
// it opens with (1000 x 700, the plan 900 x 560): the replace row second
// under the menu bar, its button at the right edge; the plan's first file
// at the top of its list, 置換する left of キャンセル at the bottom right;
// 元に戻す at the right of the status bar.
#include "ProgramUnderX.h"

#include "support/IconvText.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <sys/stat.h>

namespace merivand {
namespace {

using namespace std::chrono_literals;
using test::byIconv;
using test::readFile;
using test::writeFile;

class DesktopReplaceRoad : public test::ProgramUnderX {
protected:
    void SetUp() override
    {
        ProgramUnderX::SetUp();
        env.emplace_back("XDG_STATE_HOME", tmp.file("state"));
        writeFile(tmp.file("merivand.INI"),
                  test::searchSettings(docs, work, "[View]\r\nDesktop=1\r\n[Search]\r\nAnyLineEnd=1\r\n"
                                                   "WholeLine=1\r\nDetectEncoding=1\r\n"));
    }

    std::string clipboard() const
    {
        return test::runCommand({"xclip", "-o", "-selection", "clipboard"}, {{"DISPLAY", x.display()}}, 10s).output;
    }

    void click(const std::string& window, int x, int y) const { test::clickAt(this->x.display(), window, x, y); }

    test::TempDir scratch;
};

TEST_P(DesktopReplaceRoad, PlanUntickConfirmAndUndoByClicks)
{
    writeFile(docs + "/a.txt", "file one\nfile two file\n");
    const std::string sjis = byIconv(scratch, "ファイル file\r\n", "SHIFT_JIS");
    const std::string euc = byIconv(scratch, "ファイル file\n表 file\n", "EUC-JP");
    writeFile(docs + "/b.txt", sjis);
    writeFile(docs + "/c.txt", euc);
    ::chmod((docs + "/b.txt").c_str(), 0640);
    struct stat a {};
    ASSERT_EQ(::stat((docs + "/a.txt").c_str(), &a), 0);

    merivand.emplace(std::vector<std::string>{program, docs}, env, tmp.path());
    const std::optional<std::string> window = test::waitForWindow(x.display(), test::kDesktopWindowTitle);
    ASSERT_TRUE(window) << "no desktop window";
    const std::optional<test::WindowFrame> frame = test::readWindowFrame(x.display(), *window);
    ASSERT_TRUE(frame);
    test::typeKeys(x.display(), *window, {"f", "i", "l", "e", "Return"});
    ASSERT_TRUE(test::waitUntil([&] {
        test::typeKeys(x.display(), *window, {"ctrl+c"});
        return clipboard() == docs + "/a.txt:1:file one";
    }, 30s)) << clipboard();

    // A click into the replace box, the new text typed, a click on 置換.
    const int replaceRow = 66;
    click(*window, frame->width / 2, replaceRow);
    test::typeKeys(x.display(), *window, {"d", "o", "c"});
    click(*window, frame->width - 50, replaceRow);
    const std::optional<std::string> plan = test::waitForWindow(x.display(), "^置換の確認$");
    ASSERT_TRUE(plan) << "no plan";
    const std::optional<test::WindowFrame> planFrame = test::readWindowFrame(x.display(), *plan);
    ASSERT_TRUE(planFrame);
    // a.txt, first in the list, unticked; then 置換する.
    click(*plan, 21, 36);
    click(*plan, planFrame->width - 197, planFrame->height - 23);
    ASSERT_TRUE(test::waitUntilGone(x.display(), "^置換の確認$")) << "the plan stayed";

    EXPECT_TRUE(test::waitUntil([&] {
        return readFile(docs + "/b.txt") == byIconv(scratch, "ファイル doc\r\n", "SHIFT_JIS")
            && readFile(docs + "/c.txt") == byIconv(scratch, "ファイル doc\n表 doc\n", "EUC-JP");
    }, 30s)) << readFile(docs + "/b.txt");
    EXPECT_EQ(readFile(docs + "/a.txt"), "file one\nfile two file\n");
    struct stat now {};
    ASSERT_EQ(::stat((docs + "/a.txt").c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, a.st_ino);
    EXPECT_EQ(now.st_mtim.tv_nsec, a.st_mtim.tv_nsec);
    ASSERT_EQ(::stat((docs + "/b.txt").c_str(), &now), 0);
    EXPECT_EQ(now.st_mode & 07777, 0640u);

    // 元に戻す, at the right of the status bar.
    EXPECT_TRUE(test::waitUntil([&] {
        click(*window, frame->width - 65, frame->height - 13);
        return readFile(docs + "/b.txt") == sjis && readFile(docs + "/c.txt") == euc;
    }, 30s)) << readFile(docs + "/b.txt");
    EXPECT_TRUE(merivand->running());
}

INSTANTIATE_TEST_SUITE_P(, DesktopReplaceRoad, ::testing::ValuesIn(test::kEveryWindowManager),
                         [](const auto& info) { return test::windowManagerName(info.param); });

} // namespace
} // namespace merivand
