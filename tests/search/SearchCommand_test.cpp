#include "search/SearchCommand.h"

#include "results/Tfrm_STREDIT.h"
#include "support/FindChild.h"
#include "support/ListEntries.h"
#include "support/SearchWindowFixture.h"
#include "support/WhenShown.h"
#include "viewer/Tfrm_View.h"
#include "widgets/LineList.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace merivand {
namespace {

using Entries = std::vector<std::string>;

// A main window over a directory of two files with three hits of "find",
// its work files in a directory of their own.
class SearchCommand : public test::SearchWindowFixture {
protected:
    void SetUp() override
    {
        SearchWindowFixture::SetUp();
        test::writeFile(docs + "/A.TXT", "one\r\ntwo find\r\nthree\r\nFour FIND\r\n");
        test::writeFile(docs + "/B.TXT", "find me\r\n");
        test::writeFile(docs + "/C.TXT", "nothing here\r\n");
        writeSettings(settings());
        open();
    }

    // What the viewer showed of the hit displayed from the list.
    struct Viewed {
        int shown = 0;
        QString caption;
        int selected = -2;
    };

    // Runs the search by its button and, in the list of hits, displays the
    // one at `row` (without one, the one listed selected) and closes the list.
    Viewed clickExecAndDisplay(std::optional<int> row = std::nullopt)
    {
        Viewed seen;
        test::WhenShown<Tfrm_View> viewer([&](Tfrm_View& v) {
            seen.caption = v.windowTitle();
            seen.selected = test::child<LineList>(v, "LstBox_ViewFile")->selectedIndex();
        });
        test::WhenShown<Tfrm_STREDIT> list([&](Tfrm_STREDIT& w) {
            if (row)
                test::child<LineList>(w, "LstBox_FindStr")->select(*row);
            QTest::mouseClick(test::child<QPushButton>(w, "Btn_Edit"), Qt::LeftButton);
            QTest::mouseClick(test::child<QPushButton>(w, "Btn_Exit"), Qt::LeftButton);
        });
        clickExec();
        seen.shown = viewer.shown;
        return seen;
    }
};

TEST_F(SearchCommand, RunListsTheHitsWithTheFirstSelected)
{
    window->setSearchText("find");
    Entries listed;
    int selected = -2;
    bool busyCursorGone = false;
    std::string edit1WhenListed;
    test::WhenShown<Tfrm_STREDIT> list([&](Tfrm_STREDIT& w) {
        listed = test::entries(*test::child<LineList>(w, "LstBox_FindStr"));
        selected = test::child<LineList>(w, "LstBox_FindStr")->selectedIndex();
        busyCursorGone = QApplication::overrideCursor() == nullptr;
        edit1WhenListed = test::child<QLineEdit>(*window, "Edit1")->text().toStdString();
        EXPECT_EQ(window->session().windows().frm_STREDIT.data(), &w);
    });
    clickExec();
    EXPECT_EQ(list.shown, 1);
    EXPECT_EQ(listed, (Entries{"two find", "Four FIND", "find me"}));
    EXPECT_EQ(selected, 0);
    EXPECT_TRUE(busyCursorGone);
    EXPECT_TRUE(window->session().windows().frm_STREDIT.isNull());
    EXPECT_TRUE(boxes.errors.empty());
    EXPECT_TRUE(boxes.warnings.empty());
    EXPECT_EQ(workFile("DATA.TXT"), "two find\r\nFour FIND\r\nfind me\r\n");
    EXPECT_EQ(workFile("JOINT.TXT"), docs + "/A.TXT,2\r\n" + docs + "/A.TXT,4\r\n" + docs + "/B.TXT,1\r\n");
    // Edit1 holds the path of the last file scanned, already when the list opens.
    EXPECT_EQ(test::child<QLineEdit>(*window, "Edit1")->text().toStdString(), docs + "/C.TXT");
    EXPECT_EQ(edit1WhenListed, docs + "/C.TXT");
}

TEST_F(SearchCommand, DisplayingTheThirdHitHandsItOverAndShowsIt)
{
    window->setSearchText("find");
    const Viewed viewer = clickExecAndDisplay(2);
    EXPECT_EQ(viewer.shown, 1);
    EXPECT_EQ(workFile("POINTER.TXT"), docs + "/B.TXT,1\r\n");
    EXPECT_EQ(viewer.caption.toStdString(), docs + "/B.TXT");
    EXPECT_EQ(viewer.selected, 0);
    EXPECT_TRUE(boxes.errors.empty());
}

// A chosen directory whose files have 253-byte paths, one of them 10 MB
// without a hit, is searched without an error: every hit is listed, its
// location whole (one of 255 bytes, one of 256).
TEST_F(SearchCommand, AChosenDirectoryOf253BytePathsIsSearchedWithoutError)
{
    std::string deep = docs;
    while (deep.size() < 246)
        deep += "/" + std::string(std::min<std::size_t>(120, 246 - deep.size() - 1), 'd');
    std::filesystem::create_directories(deep);
    test::writeFile(deep + "/hits.t", "find\r\n" + std::string(10, '\r') + "find again\r\n");
    ASSERT_TRUE(test::makeSparseFile(deep + "/large", 10'000'000));
    writeSettings(test::searchSettings(deep, work));
    open();
    window->setSearchText("find");
    Entries listed;
    test::WhenShown<Tfrm_STREDIT> list(
        [&](Tfrm_STREDIT& w) { listed = test::entries(*test::child<LineList>(w, "LstBox_FindStr")); });

    clickExec();

    EXPECT_EQ(boxes.errors, Entries{});
    EXPECT_EQ(list.shown, 1);
    EXPECT_EQ(listed, (Entries{"find", "find again"}));
    EXPECT_EQ(workFile("JOINT.TXT"), deep + "/hits.t,1\r\n" + deep + "/hits.t,12\r\n");
}

// A hit in a file whose path is about 300 bytes goes whole through Edit1,
// JointFile, the hand-over and the viewer, which shows it on its line.
TEST_F(SearchCommand, AHitBelowALongPathIsListedHandedOverAndViewedWhole)
{
    std::string deep = docs;
    while (deep.size() < 290)
        deep += "/" + std::string(std::min<std::size_t>(120, 290 - deep.size() - 1), 'd');
    std::filesystem::create_directories(deep);
    const std::string path = deep + "/long.txt";
    ASSERT_GT(path.size(), 255u);
    test::writeFile(path, "one\ntwo\nthe find\nfour\n");
    writeSettings(settings() + "[Search]\r\nAnyLineEnd=1\r\nSubfolders=1\r\n");
    window->setSearchText("the find");
    const Viewed viewer = clickExecAndDisplay();
    EXPECT_TRUE(boxes.errors.empty());
    EXPECT_TRUE(boxes.notes.empty());
    EXPECT_EQ(test::child<QLineEdit>(*window, "Edit1")->text().toStdString(), path);
    EXPECT_EQ(workFile("JOINT.TXT"), path + ",3\r\n");
    EXPECT_EQ(workFile("POINTER.TXT"), path + ",3\r\n");
    EXPECT_EQ(viewer.shown, 1);
    EXPECT_EQ(viewer.caption.toStdString(), path);
    EXPECT_EQ(viewer.selected, 2);
}

// The [Search] keys are read at every click: a change of the settings file
// applies to the next run.
TEST_F(SearchCommand, SearchRulesAreReadAtEveryClick)
{
    makeDirectory(docs + "/sub");
    test::writeFile(docs + "/sub/D.TXT", "x\nfind below\n");
    // A folder of any length is entered, and its hit locations listed whole:
    // "/x,1" after 251 bytes makes 255, after 252 bytes 256.
    const std::string tight = docs + "/sub/" + std::string(251 - docs.size() - 5, 'd');
    makeDirectory(tight);
    test::writeFile(tight + "/x", "find");
    makeDirectory(tight + "d");
    test::writeFile(tight + "d/x", "find");
    writeSettings(settings() + "[Search]\r\nAnyLineEnd=1\r\nSubfolders=1\r\n");
    window->setSearchText("find");
    Entries listed;
    test::WhenShown<Tfrm_STREDIT> list([&](Tfrm_STREDIT& w) {
        listed = test::entries(*test::child<LineList>(w, "LstBox_FindStr"));
    });

    clickExec();
    EXPECT_EQ(listed, (Entries{"two find", "Four FIND", "find me", "find below", "find", "find"}));
    EXPECT_EQ(workFile("JOINT.TXT"), docs + "/A.TXT,2\r\n" + docs + "/A.TXT,4\r\n" + docs + "/B.TXT,1\r\n" +
                                         docs + "/sub/D.TXT,2\r\n" + tight + "/x,1\r\n" + tight + "d/x,1\r\n");
    EXPECT_TRUE(boxes.notes.empty());
    EXPECT_EQ(state.listRules, (SearchRules{.anyLineEnd = true, .subfolders = true}));

    writeSettings(settings());
    clickExec();
    EXPECT_EQ(list.shown, 2);
    EXPECT_EQ(listed, (Entries{"two find", "Four FIND", "find me"}));
    EXPECT_TRUE(boxes.notes.empty());
    EXPECT_EQ(state.listRules, SearchRules{});
}

// With SkipBinary the files passed over as binary are told before the list
// (in a subdirectory, made after the window listed its own).
TEST_F(SearchCommand, BinaryFilesPassedOverAreTold)
{
    makeDirectory(docs + "/sub");
    const std::string binary("\0\x01" "find\r\n", 8);
    test::writeFile(docs + "/sub/D.BIN", binary);
    writeSettings(settings() + "[Search]\r\nSubfolders=1\r\nSkipBinary=1\r\n");
    window->setSearchText("find");
    Entries listed;
    test::WhenShown<Tfrm_STREDIT> list(
        [&](Tfrm_STREDIT& w) { listed = test::entries(*test::child<LineList>(w, "LstBox_FindStr")); });
    clickExec();
    EXPECT_EQ(listed, (Entries{"two find", "Four FIND", "find me"}));
    EXPECT_EQ(boxes.notes, Entries{"バイナリファイル 1 個は検索しませんでした"});

    writeSettings(settings() + "[Search]\r\nSubfolders=1\r\n");
    clickExec();
    EXPECT_EQ(workFile("DATA.TXT"), "two find\r\nFour FIND\r\nfind me\r\n" + binary);
    EXPECT_EQ(boxes.notes.size(), 1u);
}

TEST_F(SearchCommand, EmptySearchStringWarnsAndTouchesNoWorkFile)
{
    test::writeFile(work + "/DATA.TXT", "previous hit\r\n");
    test::writeFile(work + "/JOINT.TXT", "/x/previous.txt,1\r\n");
    test::writeFile(work + "/POINTER.TXT", "/x/previous.txt,1\r\n");
    window->setSearchText("");
    test::WhenShown<Tfrm_STREDIT> list;
    clickExec();
    EXPECT_EQ(boxes.warnings, Entries{"検索文字を指定して下さい"});
    EXPECT_TRUE(boxes.errors.empty());
    EXPECT_EQ(list.shown, 0);
    EXPECT_EQ(workFile("DATA.TXT"), "previous hit\r\n");
    EXPECT_EQ(workFile("JOINT.TXT"), "/x/previous.txt,1\r\n");
    EXPECT_EQ(workFile("POINTER.TXT"), "/x/previous.txt,1\r\n");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Entry 0 of the file list is selected before the empty test.
    EXPECT_EQ(window->session().fileList().selectedIndex(), 0);
}

TEST_F(SearchCommand, FailedRunShowsTheErrorAndNoResultList)
{
    ASSERT_EQ(::rmdir(work.c_str()), 0);
    window->setSearchText("find");
    test::WhenShown<Tfrm_STREDIT> list;
    clickExec();
    EXPECT_EQ(boxes.errors, Entries{"不正なファイル名です"});
    EXPECT_EQ(list.shown, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(SearchCommand, ReleasesAResultListLeftFromBefore)
{
    window->setSearchText("find");
    test::writeFile(work + "/DATA.TXT", "");
    QPointer<Tfrm_STREDIT> leftOver = new Tfrm_STREDIT(state, window->session().windows());
    window->session().windows().frm_STREDIT = leftOver;
    test::WhenShown<Tfrm_STREDIT> list([&](Tfrm_STREDIT& w) { EXPECT_NE(&w, leftOver.data()); });
    clickExec();
    EXPECT_EQ(list.shown, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return leftOver.isNull(); }));
    EXPECT_TRUE(window->session().windows().frm_STREDIT.isNull());
}

// The note before the list names what was passed over below the chosen
// directory: subdirectories, files, or both.
TEST(SkippedText, NamesTheDirectoriesAndFilesPassedOver)
{
    setActiveCodePage(CodePage::ShiftJis);
    struct Case {
        std::size_t directories, files;
        const char* expected;
    };
    const Case cases[] = {
        {1, 0, "読み込めないサブフォルダー 1 個は検索しませんでした"},
        {0, 3, "読み込めないファイル 3 個は検索しませんでした"},
        {2, 3, "読み込めないサブフォルダー 2 個とファイル 3 個は検索しませんでした"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(toDisplayUtf8(skippedText(c.directories, c.files, {})), c.expected);
    }
}

// The first files passed over are named below, one a line; more than those
// named end in "...".
TEST(SkippedText, NamesTheFirstFilesPassedOver)
{
    setActiveCodePage(CodePage::ShiftJis);
    const std::vector<std::string> first{"/etc/shadow", "/etc/gone.conf"};
    EXPECT_EQ(toDisplayUtf8(skippedText(0, 2, first)),
              "読み込めないファイル 2 個は検索しませんでした\n/etc/shadow\n/etc/gone.conf");
    EXPECT_EQ(toDisplayUtf8(skippedText(1, 3, first)),
              "読み込めないサブフォルダー 1 個とファイル 3 個は検索しませんでした\n/etc/shadow\n/etc/gone.conf\n...");
}

} // namespace
} // namespace merivand
