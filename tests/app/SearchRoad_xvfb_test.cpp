// The whole program as a real process on a private X server, along the
// road of one search: the main window, the run, the result list, the
// display command and the built-in viewer.
#include "ProcessTestSupport.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <sys/stat.h>

namespace merivand {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::waitUntilGone;
using test::readFile;
using test::writeFile;

// Run once on a bare X server and once under a window manager.
class SearchRoad : public ::testing::TestWithParam<test::WindowManager> {};

TEST_P(SearchRoad, SearchDisplayAHitAndViewIt)
{
    test::XvfbServer x(GetParam());
    ASSERT_TRUE(x.started()) << "Xvfb or its window manager did not start";
    test::TempDir tmp;
    const std::string program = test::installProgramCopy(tmp.path());
    const std::string docs = tmp.file("docs");
    const std::string work = tmp.file("work");
    ASSERT_EQ(::mkdir(docs.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(work.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(tmp.file("runtime").c_str(), 0700), 0);
    test::Environment env = x.environment();
    env.emplace_back("XDG_RUNTIME_DIR", tmp.file("runtime"));

    // "テスト" in Shift JIS: the hit line goes to DataFile as these bytes.
    const std::string tesuto = "\x83\x65\x83\x58\x83\x67";
    writeFile(docs + "/A.TXT", "one\r\ntwo find\r\nthree\r\n" + tesuto + " FIND\r\nfive\r\n");
    writeFile(docs + "/B.TXT", "nothing\r\nstill nothing\r\nfind me\r\nafter\r\n");
    writeFile(docs + "/C.TXT", "no hit at all\r\n");
    writeFile(tmp.file("merivand.INI"),
              "[Default]\r\nDefaultDir=" + docs +
                  "\r\n[Install]\r\nInstallDir=" + work +
                  "/\r\n[UseFile]\r\nDataFile=DATA.TXT\r\nJointFile=JOINT.TXT\r\nPointerFile=POINTER.TXT\r\n"
                  "[Editor]\r\nEditorUse=0\r\n");

    ChildProcess merivand({program}, env, tmp.path());

    // The main window opens with the focus on Btn_Exec; two steps back in
    // the tab order is ComboBox1, two on from there Btn_Exec again.
    const auto mainWindow = test::waitForWindow(x.display(), "検索ディレクトリ指定");
    ASSERT_TRUE(mainWindow) << "no main window";
    test::typeKeys(x.display(), *mainWindow, {"shift+Tab", "shift+Tab", "f", "i", "n", "d", "Tab", "Tab", "space"});

    // The result list: Btn_Edit has the focus, the list is two steps on;
    // the third hit is two down from the first, which is selected.
    const auto resultList = test::waitForWindow(x.display(), "検索文字列リスト");
    ASSERT_TRUE(resultList) << "no result list";
    EXPECT_EQ(readFile(work + "/DATA.TXT"), "two find\r\n" + tesuto + " FIND\r\nfind me\r\n");
    EXPECT_EQ(readFile(work + "/JOINT.TXT"), docs + "/A.TXT,2\r\n" + docs + "/A.TXT,4\r\n" + docs + "/B.TXT,3\r\n");
    test::typeKeys(x.display(), *resultList, {"Tab", "Tab", "Down", "Down", "shift+Tab", "shift+Tab", "space"});

    // The viewer, titled with the hit's path.
    const std::string viewerTitle = test::literalPattern(docs + "/B.TXT");
    const auto viewer = test::waitForWindow(x.display(), viewerTitle);
    ASSERT_TRUE(viewer) << "no viewer titled with the hit's path";
    EXPECT_EQ(readFile(work + "/POINTER.TXT"), docs + "/B.TXT,3\r\n");

    // Its button (one step on from the list) closes it; the result list is
    // still up and the program runs on.
    test::typeKeys(x.display(), *viewer, {"Tab", "space"});
    EXPECT_TRUE(waitUntilGone(x.display(), viewerTitle));
    EXPECT_EQ(test::findWindows(x.display(), "検索文字列リスト").size(), 1u);
    EXPECT_TRUE(merivand.running());
}

INSTANTIATE_TEST_SUITE_P(, SearchRoad, ::testing::ValuesIn(test::kEveryWindowManager),
                         [](const auto& info) { return test::windowManagerName(info.param); });

} // namespace
} // namespace merivand
