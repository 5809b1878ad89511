// The viewer with [View] Desktop on: line numbers in a margin, the hit line
// in the middle of the view, the search string marked, tab stops, a list
// that grows with the window.
#include "viewer/Tfrm_View.h"

#include "support/FindChild.h"
#include "support/RecordingMessageBoxes.h"
#include "support/RunMarkCases.h"
#include "support/WorkFileFixture.h"
#include "viewer/OpenViewer.h"
#include "widgets/LineList.h"

#include <QAbstractItemModel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace merivand {
namespace {

struct DesktopViewerFixture : test::WorkFileFixture {
    test::RecordingMessageBoxes boxes;
    std::string file = dir.file("A.TXT");

    // The viewer loads at creation and again when first shown, so settings, file and pointer must
    // all be in place before one is built.
    explicit DesktopViewerFixture(bool desktop = true)
    {
        state.start.desktop = desktop;
        state.listRun.searchString = ShortString("FIND");
        state.listRun.matchCase = false;
        std::string text;
        for (int i = 1; i <= 400; ++i)
            text += (i == 300 ? "the\tfind here " : "line ") + std::to_string(i) + "\r\n";
        test::writeFile(file, text);
        writePointer(file + ",300\r\n");
    }
};

// What the viewer showed once its run at activation was done.
struct Seen {
    int selected = -1;
    int selectedCentreY = -1; // in the viewport
    int viewportHeight = 0;
    QString selectedRow;
    bool margin = false;
    int marginRight = 0, viewportLeft = 0;
    std::vector<std::pair<qsizetype, qsizetype>> marks; // of the selected row
};

Seen openAndLook(DesktopViewerFixture& f)
{
    Seen seen;
    const int shown = test::lookAtViewer(f.state, [&](Tfrm_View& v) {
        LineList& list = *test::child<LineList>(v, "LstBox_ViewFile");
        seen.selected = list.selectedIndex();
        const QModelIndex hit = list.model()->index(seen.selected, 0);
        seen.selectedCentreY = list.visualRect(hit).center().y();
        seen.viewportHeight = list.viewport()->height();
        seen.selectedRow = hit.data().toString();
        seen.margin = list.lineNumbers();
        if (list.lineNumberMargin()) {
            seen.marginRight = list.lineNumberMargin()->geometry().right() + 1;
            seen.viewportLeft = list.viewport()->geometry().left();
        }
        seen.marks = list.rowMarks(seen.selected, seen.selectedRow);
    });
    EXPECT_EQ(shown, 1);
    return seen;
}

TEST(DesktopViewer, TheHitLineStandsInTheMiddleMarkedAndNumbered)
{
    DesktopViewerFixture f;
    const Seen seen = openAndLook(f);
    EXPECT_EQ(seen.selected, 299);
    EXPECT_LE(std::abs(seen.selectedCentreY - seen.viewportHeight / 2), LineList::kDefaultEntryHeight);
    EXPECT_EQ(seen.selectedRow, QStringLiteral("the     find here 300"));
    EXPECT_TRUE(seen.margin);
    EXPECT_EQ(seen.marginRight, seen.viewportLeft);
    // "FIND" in either case, as the run compared it.
    EXPECT_EQ(seen.marks, (std::vector<std::pair<qsizetype, qsizetype>>{{8, 4}}));
    EXPECT_TRUE(f.boxes.errors.empty());
}

TEST(DesktopViewer, WithTheKeyOffNothingOfItShows)
{
    DesktopViewerFixture f(false);
    const Seen seen = openAndLook(f);
    EXPECT_EQ(seen.selected, 299);
    EXPECT_EQ(seen.selectedRow, QString::fromUtf8("the␉find here 300"));
    EXPECT_FALSE(seen.margin);
    EXPECT_TRUE(seen.marks.empty());
}

TEST(DesktopViewer, TheListFillsTheWindowAsItGrows)
{
    DesktopViewerFixture f;
    Tfrm_View v(f.state);
    EXPECT_TRUE(v.windowFlags() & Qt::WindowMaximizeButtonHint);
    v.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&v));
    const LineList& list = *test::child<LineList>(v, "LstBox_ViewFile");
    const QSize opened = list.size();
    // Measured from the bottom right corner: when the window grows by 300 by 200, the button must
    // move by as much to keep this distance.
    const QPoint buttonFromCorner = QPoint(v.width(), v.height()) - test::child<QPushButton>(v, "Button1")->pos();
    v.resize(v.size() + QSize(300, 200));
    // The new layout may need the event loop, so this check retries; the plain ones after it rely
    // on the resize having arrived.
    QTRY_COMPARE(list.size(), opened + QSize(300, 200));
    EXPECT_EQ(list.pos(), QPoint(30, 24));
    EXPECT_EQ(QPoint(v.width(), v.height()) - test::child<QPushButton>(v, "Button1")->pos(), buttonFromCorner);
}

// The viewer marks in the hit's file what the run matched, by the run's
// own rules: a pattern's match, not its text; no part of a word.
TEST(DesktopViewer, MarksTheRunsOwnMatches)
{
    for (const test::RunMarkCase& c : test::runMarkCases()) {
        SCOPED_TRACE(c.what);
        test::WorkFileFixture f;
        f.state.start.desktop = true;
        test::writeRunOf(c, f.state, f.dir.file("A.TXT"));
        test::RowMarks marks;
        test::lookAtViewer(f.state, [&](Tfrm_View& v) {
            const LineList& list = *test::child<LineList>(v, "LstBox_ViewFile");
            ASSERT_EQ(list.selectedIndex(), 1);
            const QModelIndex hit = list.model()->index(1, 0);
            marks = list.rowMarks(1, hit.data(LineListModel::TextRole).toString());
        });
        EXPECT_EQ(marks, c.marks);
    }
}

} // namespace
} // namespace merivand
