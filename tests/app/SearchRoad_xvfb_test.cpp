// The whole program as a real process on a virtual X display, along the
// road of one search: the main window, the run, the result list, the
// display command and the built-in viewer.
#include "app/XvfbProgram.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace merivand {
namespace {

using test::ChildProcess;
using test::readFile;
using test::TempDir;
using test::VirtualDisplay;
using test::writeFile;

// Waits until the window whose title begins with `title` has gone; bounded.
bool windowGone(const VirtualDisplay& display, const std::string& title)
{
    for (int tries = 0; tries < 300; ++tries) {
        if (!display.hasWindow(title))
            return true;
        usleep(100'000);
    }
    return false;
}

TEST(SearchRoad, SearchDisplayAHitAndViewIt)
{
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";

    TempDir dir;
    const std::string program = dir.file("merivand");
    std::filesystem::copy_file(MERIVAND_PROGRAM, program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const std::string docs = dir.file("docs");
    const std::string work = dir.file("work");
    std::filesystem::create_directories(docs);
    std::filesystem::create_directories(work);
    // "テスト" in Shift JIS: the hit line goes to DataFile as these bytes.
    const std::string tesuto = "\x83\x65\x83\x58\x83\x67";
    writeFile(docs + "/A.TXT", "one\r\ntwo find\r\nthree\r\n" + tesuto + " FIND\r\nfive\r\n");
    writeFile(docs + "/B.TXT", "nothing\r\nstill nothing\r\nfind me\r\nafter\r\n");
    writeFile(docs + "/C.TXT", "no hit at all\r\n");
    writeFile(dir.file("merivand.INI"),
              "[Default]\r\nDefaultDir=" + docs +
                  "\r\n[Install]\r\nInstallDir=" + work +
                  "/\r\n[UseFile]\r\nDataFile=DATA.TXT\r\nJointFile=JOINT.TXT\r\nPointerFile=POINTER.TXT\r\n"
                  "[Editor]\r\nEditorUse=0\r\n");

    ChildProcess merivand({program}, {"DISPLAY=" + display.name(), "XDG_RUNTIME_DIR=" + dir.path()});
    ASSERT_TRUE(merivand.started());

    // The main window opens with the focus on Btn_Exec; two steps back in
    // the tab order is ComboBox1, two on from there Btn_Exec again.
    ASSERT_TRUE(display.focusWindow("検索ディレクトリ指定")) << "no main window";
    ASSERT_TRUE(display.xdotool("key shift+Tab shift+Tab"));
    ASSERT_TRUE(display.xdotool("type find"));
    ASSERT_TRUE(display.xdotool("key Tab Tab space"));

    // The result list: Btn_Edit has the focus, the list is two steps on;
    // the third hit is two down from the first, which is selected.
    ASSERT_TRUE(display.focusWindow("検索文字列リスト")) << "no result list";
    EXPECT_EQ(readFile(work + "/DATA.TXT"), "two find\r\n" + tesuto + " FIND\r\nfind me\r\n");
    EXPECT_EQ(readFile(work + "/JOINT.TXT"), docs + "/A.TXT,2\r\n" + docs + "/A.TXT,4\r\n" + docs + "/B.TXT,3\r\n");
    ASSERT_TRUE(display.xdotool("key Tab Tab Down Down shift+Tab shift+Tab space"));

    // The viewer, titled with the hit's path.
    ASSERT_TRUE(display.focusWindow(docs + "/B\\.TXT")) << "no viewer titled with the hit's path";
    EXPECT_EQ(readFile(work + "/POINTER.TXT"), docs + "/B.TXT,3\r\n");

    // Its button closes it; the result list is still up, the program runs.
    ASSERT_TRUE(display.xdotool("key Tab space"));
    EXPECT_TRUE(windowGone(display, docs + "/B\\.TXT"));
    EXPECT_TRUE(display.hasWindow("検索文字列リスト"));
    EXPECT_TRUE(merivand.running());
}

} // namespace
} // namespace merivand
