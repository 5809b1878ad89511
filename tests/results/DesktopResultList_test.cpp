// The result list with [View] Desktop on: columns, counts, copying, and a
// list that grows with its window.  With the key off, what the window
// always did (Tfrm_STREDIT_test), and the copy key all the same.
#include "results/Tfrm_STREDIT.h"

#include "app/WindowReferences.h"
#include "support/FindChild.h"
#include "support/RecordingMessageBoxes.h"
#include "support/RunMarkCases.h"
#include "support/WorkFileFixture.h"
#include "widgets/LineList.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace merivand {
namespace {

// Three hits of a run over a directory and its subfolder.
struct ListedRun : test::WorkFileFixture {
    test::RecordingMessageBoxes boxes;
    WindowReferences windows;
    std::string docs = dir.path();

    explicit ListedRun(bool desktop)
    {
        state.start.desktop = desktop;
        state.listRun.directory = docs;
        writeData("two\tfind\r\nfour find\r\nfind me\r\n");
        writeJoint(docs + "/A.TXT,2\r\n" + docs + "/A.TXT,4\r\n" + docs + "/sub/B.TXT,1031\r\n");
    }
};

QString row(const LineList& list, int index, int role = Qt::DisplayRole)
{
    return list.model()->data(list.model()->index(index, 0), role).toString();
}

TEST(DesktopResultList, ShowsFileAndLineColumnsAndTheCountsInItsCaption)
{
    ListedRun f(true);
    Tfrm_STREDIT w(f.state, f.windows);
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("検索文字列リスト — 3 行 / 2 ファイル"));
    const LineList& list = *test::child<LineList>(w, "LstBox_FindStr");
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(row(list, 0, LineListModel::FileRole), QStringLiteral("A.TXT"));
    EXPECT_EQ(row(list, 2, LineListModel::FileRole), QStringLiteral("sub/B.TXT"));
    EXPECT_EQ(row(list, 2, LineListModel::LineRole), QStringLiteral("1031"));
    // Every text starts in one column; the tab is a tab stop.
    EXPECT_EQ(row(list, 0), QStringLiteral("A.TXT         2  two     find"));
    EXPECT_EQ(row(list, 1), QStringLiteral("A.TXT         4  four find"));
    EXPECT_EQ(row(list, 2), QStringLiteral("sub/B.TXT  1031  find me"));
    // The entries, and so the hand-over, are the DataFile lines as ever.
    EXPECT_EQ(list.entryText(0), "two\tfind");
    EXPECT_EQ(list.selectedIndex(), 0);
    EXPECT_TRUE(f.boxes.errors.empty());
}

TEST(DesktopResultList, AStoppedRunSaysSoInTheCaption)
{
    ListedRun f(true);
    f.state.listRun.stopped = true;
    Tfrm_STREDIT w(f.state, f.windows);
    EXPECT_EQ(w.windowTitle(), QString::fromUtf8("検索文字列リスト — 3 行 / 2 ファイル（中止）"));
}

TEST(DesktopResultList, CtrlCCopiesTheSelectedHitAsGrepPrintsItWhateverTheKey)
{
    for (bool desktop : {false, true}) {
        SCOPED_TRACE(desktop);
        ListedRun f(desktop);
        Tfrm_STREDIT w(f.state, f.windows);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        LineList& list = *test::child<LineList>(w, "LstBox_FindStr");
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        // The person clicks the third hit and presses Ctrl+C.
        list.showPendingEntries();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          list.visualRect(list.model()->index(2, 0)).center());
        QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), f.docs + "/sub/B.TXT:1031:find me");
        QTest::keyClick(&list, Qt::Key_Up);
        QTest::keyClick(&list, Qt::Key_Up);
        QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), f.docs + "/A.TXT:2:two\tfind");
        // The work files are not touched.
        EXPECT_FALSE(test::fileExists(f.state.paths.pointerFile.bytes()));
        EXPECT_TRUE(f.boxes.errors.empty());
    }
}

TEST(DesktopResultList, TheListFillsTheWindowAsItGrows)
{
    ListedRun f(true);
    Tfrm_STREDIT w(f.state, f.windows);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The room right of and below the list as it opens stays as it grows.
    const LineList& list = *test::child<LineList>(w, "LstBox_FindStr");
    const auto roomRightAndBelow = [&] {
        return QSize(w.width() - list.geometry().right(), w.height() - list.geometry().bottom());
    };
    const QSize room = roomRightAndBelow();
    const QSize opened = list.size();
    const int buttonRoom = w.width() - test::child<QPushButton>(w, "Btn_Edit")->x();
    w.resize(w.size() + QSize(400, 300));
    QTRY_COMPARE(list.size(), opened + QSize(400, 300));
    EXPECT_EQ(roomRightAndBelow(), room);
    EXPECT_EQ(list.pos(), QPoint(56, 40));
    EXPECT_EQ(w.width() - test::child<QPushButton>(w, "Btn_Edit")->x(), buttonRoom);
    EXPECT_EQ(test::child<QPushButton>(w, "Btn_Exit")->x(), test::child<QPushButton>(w, "Btn_Edit")->x());
    EXPECT_EQ(test::child<QPushButton>(w, "Btn_Edit")->y(), 56);
    w.showMaximized();
    QTRY_VERIFY(w.isMaximized());
    QTRY_COMPARE(roomRightAndBelow(), room);
    EXPECT_GT(list.width(), opened.width());
}

// The list marks in each hit line what the run matched there, by the
// run's own rules.
TEST(DesktopResultList, MarksTheRunsOwnMatches)
{
    for (const test::RunMarkCase& c : test::runMarkCases()) {
        SCOPED_TRACE(c.what);
        test::WorkFileFixture f;
        f.state.start.desktop = true;
        f.state.listRun.directory = f.dir.path();
        test::writeRunOf(c, f.state, f.dir.file("A.TXT"));
        WindowReferences windows;
        Tfrm_STREDIT w(f.state, windows);
        const LineList& list = *test::child<LineList>(w, "LstBox_FindStr");
        ASSERT_EQ(list.count(), 1);
        const QString shown = row(list, 0);
        EXPECT_EQ(list.rowMarks(0, row(list, 0, LineListModel::TextRole)), c.marks);
        // Behind the columns in the row as drawn.
        const test::RowMarks drawn = list.rowMarks(0, shown);
        ASSERT_EQ(drawn.size(), c.marks.size());
        const qsizetype columns = shown.size() - row(list, 0, LineListModel::TextRole).size();
        EXPECT_EQ(drawn.front().first, c.marks.front().first + columns);
    }
}

} // namespace
} // namespace merivand
