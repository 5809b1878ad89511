#include "viewer/Tfrm_View.h"

#include "support/FindChild.h"
#include "support/RecordingMessageBoxes.h"
#include "support/ShownViewport.h"
#include "support/TabOrder.h"
#include "support/WorkFileFixture.h"
#include "viewer/OpenViewer.h"
#include "widgets/DisplayText.h"
#include "widgets/LineList.h"

#include <QAbstractItemModel>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace merivand {
namespace {

using test::RecordingMessageBoxes;
using test::WorkFileFixture;
using Entries = std::vector<std::string>;

std::string numberedLines(int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    return text;
}

struct ViewerFixture : WorkFileFixture {
    RecordingMessageBoxes boxes;
    std::string file = dir.file("A.TXT");
    ViewerFixture() { test::writeFile(file, numberedLines(10)); }
};

using Seen = test::SeenInViewer;

Seen openViewer(ViewerFixture& f)
{
    return test::openViewer(f.state, f.boxes);
}

TEST(Tfrm_View, HasItsDesign)
{
    ViewerFixture f;
    f.writePointer(f.file + ",3\r\n");
    Tfrm_View v(f.state);
    EXPECT_EQ(v.objectName(), QStringLiteral("frm_View"));
    EXPECT_EQ(v.pos(), QPoint(59, 152));
    EXPECT_EQ(v.size(), QSize(800, 600));
    EXPECT_EQ(v.font().family(), QStringLiteral("System"));
    EXPECT_EQ(v.font().pixelSize(), 13);
    EXPECT_EQ(test::child<LineList>(v, "LstBox_ViewFile")->geometry(), QRect(30, 24, 730, 480));
    EXPECT_EQ(test::child<LineList>(v, "LstBox_ViewFile")->entryHeight(), 18);
    EXPECT_EQ(test::child<QPushButton>(v, "Button1")->geometry(), QRect(640, 520, 97, 33));
    EXPECT_EQ(test::child<QPushButton>(v, "Button1")->text(), QStringLiteral("終 了"));
    EXPECT_EQ(test::tabOrder(&v), (QStringList{"LstBox_ViewFile", "Button1"}));
    v.show();
    EXPECT_EQ(v.focusWidget(), test::child<LineList>(v, "LstBox_ViewFile"));
    EXPECT_EQ(v.windowType(), Qt::Window);
    EXPECT_EQ(v.frameGeometry(), QRect(59, 152, 800, 600));
    // The controls keep their place when the window is resized.
    v.resize(300, 200);
    EXPECT_EQ(test::child<LineList>(v, "LstBox_ViewFile")->geometry(), QRect(30, 24, 730, 480));
    EXPECT_EQ(test::child<QPushButton>(v, "Button1")->geometry(), QRect(640, 520, 97, 33));
}

TEST(Tfrm_View, LoadsOnceAtCreationAndOnceWhenFirstShown)
{
    ViewerFixture f; // no PointerFile: every run reports it
    Tfrm_View v(f.state);
    EXPECT_EQ(f.boxes.errors.size(), 1u);
    bool activated = false;
    QObject::connect(&v, &Tfrm_View::activationLoadDone, [&] { activated = true; });
    v.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return activated; }));
    EXPECT_EQ(f.boxes.errors.size(), 2u);
    // Shown again (restored, say): no further run.
    v.hide();
    v.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.boxes.errors.size(), 2u);
}

TEST(Tfrm_View, CaptionIsFrmViewUntilAHitSetsIt)
{
    ViewerFixture f;
    f.writePointer("\r\n");
    Tfrm_View v(f.state);
    EXPECT_EQ(v.windowTitle(), QStringLiteral("frm_View"));
    f.writePointer(f.file + ",3\r\n");
    Tfrm_View second(f.state);
    EXPECT_EQ(second.windowTitle(), QString::fromStdString(f.file));
}

TEST(Tfrm_View, ShowsTheFileWithTheHitLineSelectedAndInView)
{
    struct Case {
        int fileLines;
        const char* lineText;
        int selected;
    };
    const Case cases[] = {
        {10, "7", 6},
        {10, "1", 0},
        {10, "11", -1},
        {10, "0", -1},
        {10, "-3", -1},
        {40'000, "-32768", 32'767},
        {40'000, "39000", 38'999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineText);
        ViewerFixture f;
        test::writeFile(f.file, numberedLines(c.fileLines));
        f.writePointer(f.file + "," + c.lineText + "\r\n");
        const Seen seen = openViewer(f);
        EXPECT_EQ(seen.caption, QString::fromStdString(f.file));
        ASSERT_EQ(seen.entries.size(), static_cast<std::size_t>(c.fileLines));
        EXPECT_EQ(seen.entries[4], "line 5");
        EXPECT_EQ(seen.selected, c.selected);
        EXPECT_EQ(seen.selectedInView, c.selected >= 0);
        EXPECT_TRUE(f.boxes.errors.empty());
    }
}

// A line wider than the rows' room brings the horizontal scroll bar, which
// takes height from the rows: the hit line scrolled to the bottom edge still
// shows whole above it, and from its start.  The bar comes with the list's
// layout for a line of the most bytes, or only once it is drawn for a line
// of fewer bytes drawn wider.
TEST(Tfrm_View, TheHitLineShowsWholeAboveTheHorizontalScrollBar)
{
    const std::string wide(400, 'W');
    const struct {
        const char* how;
        Entries lines; // "at:text"
    } cases[] = {
        {"a long line before the hit", {"2:" + wide}},
        {"a long line after the hit", {"100:" + wide}},
        {"the hit line drawn wider than a longer one measured",
         {"0:" + std::string(121, '.'), "84:" + std::string(120, 'W'), "83:" + std::string(120, 'W')}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        ViewerFixture f;
        Entries lines;
        for (int i = 1; i <= 117; ++i)
            lines.push_back("line " + std::to_string(i));
        for (const std::string& line : c.lines) {
            const std::size_t colon = line.find(':');
            lines[std::stoul(line.substr(0, colon))] = line.substr(colon + 1);
        }
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r\n";
        test::writeFile(f.file, text);
        f.writePointer(f.file + ",85\r\n");
        bool barShown = false;
        QRect row;
        QRect view;
        const int shown = test::lookAtViewer(f.state, [&](Tfrm_View& v) {
            LineList& list = *test::child<LineList>(v, "LstBox_ViewFile");
            barShown = QTest::qWaitFor([&] { return list.horizontalScrollBar()->isVisible(); });
            row = list.visualRect(list.model()->index(list.selectedIndex(), 0));
            view = list.viewport()->rect();
        });
        ASSERT_EQ(shown, 1);
        EXPECT_TRUE(barShown);
        EXPECT_GT(row.top(), view.top() + view.height() / 2) << "the hit line is not at the bottom edge";
        // The rows are as wide as the wide line: their height must fit.
        EXPECT_GE(row.top(), view.top());
        EXPECT_LE(row.bottom(), view.bottom()) << "the row ends at " << row.bottom() << ", the view at " << view.bottom();
        EXPECT_EQ(row.left(), view.left());
    }
}

TEST(Tfrm_View, EachFailureIsReportedTwicePerOpening)
{
    struct Case {
        const char* name;
        std::string pointerLine; // "@" stands for the path of A.TXT
        bool pointerFile;
        int capacity;
        std::string message;
        bool captionSet;
        Entries entries;
    };
    const int any = LineList::capacityOfNewLists();
    const Case cases[] = {
        {"PointerFile missing", "", false, any, "ファイルが見つかりません", false, {}},
        {"line number not an integer", "@,7x\r\n", true, any, "'7x' は整数ではありません", false, {}},
        {"file named by ViewFile missing", "@.gone,2\r\n", true, any, "ファイルが見つかりません", true, {}},
        {"directory of ViewFile missing", "@/sub/B.TXT,2\r\n", true, any, "不正なファイル名です", true, {}},
        {"list refuses a line", "@,2\r\n", true, 3, "行を挿入できません", true, {"line 1", "line 2", "line 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewerFixture f;
        std::string line = c.pointerLine;
        if (const auto at = line.find('@'); at != std::string::npos)
            line.replace(at, 1, f.file);
        if (c.pointerFile)
            f.writePointer(line);
        const Seen seen = [&] {
            ScopedListCapacity capacity(c.capacity);
            return openViewer(f);
        }();
        // Once at creation, once more over the window just shown.
        EXPECT_EQ(f.boxes.errors, (Entries{c.message, c.message}));
        EXPECT_EQ(seen.errorsWhileOpen, 2);
        const std::string viewFile = line.substr(0, line.rfind(','));
        EXPECT_EQ(seen.caption, c.captionSet ? QString::fromStdString(viewFile) : QStringLiteral("frm_View"));
        EXPECT_EQ(seen.entries, c.entries);
        EXPECT_EQ(seen.selected, -1);
    }
}

TEST(Tfrm_View, EmptyViewFileShowsAnEmptyList)
{
    ViewerFixture f;
    f.writePointer("\r\n");
    const Seen seen = openViewer(f);
    EXPECT_EQ(seen.caption, QStringLiteral("frm_View"));
    EXPECT_TRUE(seen.entries.empty());
    EXPECT_EQ(seen.selected, -1);
    EXPECT_TRUE(f.boxes.errors.empty());
}

TEST(Tfrm_View, OpeningTwiceShowsTheSecondHit)
{
    ViewerFixture f;
    const std::string second = f.dir.file("B.TXT");
    test::writeFile(second, "b one\r\nb two\r\n");
    f.writePointer(f.file + ",7\r\n");
    openViewer(f);
    f.writePointer(second + ",2\r\n");
    const Seen seen = openViewer(f);
    EXPECT_EQ(seen.caption, QString::fromStdString(second));
    EXPECT_EQ(seen.entries, (Entries{"b one", "b two"}));
    EXPECT_EQ(seen.selected, 1);
}

// The caption is the path as it stands, "[*]" included: Qt would take it
// for its "modified" mark.
TEST(Tfrm_View, CaptionIsThePathAsItStandsWithALiteralModifiedMark)
{
    for (const char* name : {"a[*].txt", "[*][*]b.txt", "[*]c[*].txt", "[*"}) {
        SCOPED_TRACE(name);
        ViewerFixture f;
        const std::string path = f.dir.file(name);
        test::writeFile(path, "one\r\ntwo\r\n");
        f.writePointer(path + ",2\r\n");
        EXPECT_EQ(openViewer(f).caption, QString::fromStdString(path));
    }
}

TEST(Tfrm_View, OnlyEnterOnItsButtonClosesIt)
{
    struct Case {
        const char* focus;
        Qt::Key key;
        bool open;
    };
    const Case cases[] = {
        {"Button1", Qt::Key_Return, false},
        {"LstBox_ViewFile", Qt::Key_Return, true},
        {"LstBox_ViewFile", Qt::Key_Escape, true},
        {"Button1", Qt::Key_Escape, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.focus) + " " + std::to_string(c.key));
        ViewerFixture f;
        f.writePointer(f.file + ",3\r\n");
        Tfrm_View v(f.state);
        v.show();
        auto* target = v.findChild<QWidget*>(c.focus);
        target->setFocus();
        QTest::keyClick(target, c.key);
        EXPECT_EQ(v.isVisible(), c.open);
    }
}

// Where a part of a horizontal scroll bar lies.
QRect partOf(QScrollBar& bar, QStyle::SubControl part)
{
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = Qt::Horizontal;
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.pageStep = bar.pageStep();
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &bar);
}

// Drags the thumb of a horizontal scroll bar with the mouse as far right
// as it goes.
void dragThumbToTheRight(QScrollBar& bar)
{
    const QRect thumb = partOf(bar, QStyle::SC_ScrollBarSlider);
    QTest::mousePress(&bar, Qt::LeftButton, {}, thumb.center());
    QTest::mouseMove(&bar, QPoint(bar.width() + 50, thumb.center().y()));
    QTest::mouseRelease(&bar, Qt::LeftButton, {}, QPoint(bar.width() + 50, thumb.center().y()));
}

// With whole lines, a line of 70,000 bytes is one row that the horizontal
// scroll bar reaches to its end: the thumb dragged to the right shows the
// line's last characters.
TEST(Tfrm_View, TheScrollBarReachesTheEndOfAVeryLongLine)
{
    ViewerFixture f;
    const std::string longLine = std::string(300, 'x') + "find" + std::string(69'690, 'y') + "LAST";
    test::writeFile(f.file, "x\r\n" + longLine + "\r\n");
    f.writePointer(f.file + ",2\r\n");
    f.state.listRules.wholeLine = true;
    int textEnd = 0;
    int viewWidth = 0;
    const int shown = test::lookAtViewer(f.state, [&](Tfrm_View& v) {
        LineList& list = *test::child<LineList>(v, "LstBox_ViewFile");
        QScrollBar& bar = *list.horizontalScrollBar();
        ASSERT_TRUE(bar.isVisible());
        dragThumbToTheRight(bar);
        const QRect row = list.visualRect(list.model()->index(1, 0));
        textEnd = row.left() + list.fontMetrics().horizontalAdvance(QString::fromStdString(longLine));
        viewWidth = list.viewport()->width();
    });
    ASSERT_EQ(shown, 1);
    EXPECT_GT(textEnd, 0) << "the end of the line stays out of view";
    EXPECT_LE(textEnd, viewWidth) << "the end of the line stays out of view";
}

// Which columns of a row the list shows with ink: a colour other than the
// background of its line of pixels (the most frequent colour there: a
// selected row is shaded from top to bottom).  The row's top and bottom
// lines and the view's last two columns, where a selected row has its
// frame, are left out.
std::vector<bool> inkColumns(LineList& list, int row)
{
    const QImage shown = test::shownViewport(list);
    const QRect rect = list.visualRect(list.model()->index(row, 0));
    const int width = shown.width() - 2;
    std::vector<bool> ink(static_cast<std::size_t>(width), false);
    for (int y = rect.top() + 1; y < rect.bottom(); ++y) {
        std::map<QRgb, int> colours;
        for (int x = 0; x < width; ++x)
            ++colours[shown.pixel(x, y)];
        const QRgb background =
            std::max_element(colours.begin(), colours.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
        for (int x = 0; x < width; ++x)
            if (shown.pixel(x, y) != background)
                ink[static_cast<std::size_t>(x)] = true;
    }
    return ink;
}

int longestBlank(const std::vector<bool>& ink)
{
    int longest = 0;
    int run = 0;
    for (const bool inked : ink) {
        run = inked ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

int inkIn(const std::vector<bool>& ink, int from, int to)
{
    return static_cast<int>(std::count(ink.begin() + std::max(0, from), ink.begin() + std::max(0, to), true));
}

// With whole lines, a line of megabytes, wider in pixels than the scroll bar
// and the layout count, is one row whose end the bar still reaches: the
// thumb dragged to the right shows the line's last characters (four black
// squares after a run of spaces) at the right edge, and Left then Right
// come back to the same picture; a click on the bar left of the thumb goes
// back by the view's width of the line, so that paging misses no byte, and
// one right of it comes back to the same picture.  So
// for a line of a few hundred kilobytes too, selected (the hit line) or not.
TEST(Tfrm_View, TheScrollBarReachesTheEndOfALineOfMegabytes)
{
    struct Case {
        int repeats;
        int hitLine;
    };
    for (const Case c : {Case{20'000, 2}, Case{20'000, 3}, Case{230'000, 2}, Case{500'000, 3}}) {
        SCOPED_TRACE(testing::Message() << c.repeats << " times, hit line " << c.hitLine);
        ViewerFixture f;
        const std::string squares = "\x81\xa1\x81\xa1\x81\xa1\x81\xa1";
        const std::string blanks(40, ' ');
        std::string line;
        line.reserve(static_cast<std::size_t>(c.repeats) * 11 + 64);
        for (int i = 0; i < c.repeats; ++i)
            line += "abcdefghij ";
        line += "TARGETWORD" + blanks + squares;
        test::writeFile(f.file, "x\r\n" + line + "\r\nlast\r\n");
        f.writePointer(f.file + "," + std::to_string(c.hitLine) + "\r\n");
        f.state.listRules.wholeLine = true;
        const int shown = test::lookAtViewer(f.state, [&](Tfrm_View& v) {
            LineList& list = *test::child<LineList>(v, "LstBox_ViewFile");
            QScrollBar& bar = *list.horizontalScrollBar();
            ASSERT_TRUE(bar.isVisible());
            dragThumbToTheRight(bar);
            ASSERT_EQ(bar.value(), bar.maximum());
            const std::vector<bool> ink = inkColumns(list, 1);
            const auto last = std::find(ink.rbegin(), ink.rend(), true);
            ASSERT_NE(last, ink.rend()) << "nothing drawn";
            const int lastInk = static_cast<int>(ink.rend() - last) - 1;
            const int squaresWidth = list.fontMetrics().horizontalAdvance(displayText(squares));
            const int blanksWidth = list.fontMetrics().horizontalAdvance(QString::fromStdString(blanks));
            const int viewWidth = list.viewport()->width();
            EXPECT_GT(lastInk, viewWidth - squaresWidth / 4) << "the end of the line stays out of view";
            EXPECT_GT(inkIn(ink, lastInk - squaresWidth + 1, lastInk + 1), squaresWidth / 2) << "no squares at the end";
            EXPECT_EQ(inkIn(ink, lastInk - squaresWidth - blanksWidth + 3, lastInk - squaresWidth - 2), 0)
                << "no blanks before the squares";

            QTest::keyClick(&list, Qt::Key_Left);
            EXPECT_LT(bar.value(), bar.maximum());
            EXPECT_NE(inkColumns(list, 1), ink);
            QTest::keyClick(&list, Qt::Key_Right);
            EXPECT_EQ(bar.value(), bar.maximum());
            EXPECT_EQ(inkColumns(list, 1), ink);

            const qint64 atTheEnd = list.textOffset();
            const double pixelsPerStep = static_cast<double>(list.rowWidth() - viewWidth) / bar.maximum();
            QTest::mouseClick(&bar, Qt::LeftButton, {}, partOf(bar, QStyle::SC_ScrollBarSubPage).center());
            EXPECT_LT(bar.value(), bar.maximum());
            EXPECT_LE(atTheEnd - list.textOffset(), viewWidth);
            EXPECT_GE(atTheEnd - list.textOffset(), viewWidth - 2 * pixelsPerStep);
            EXPECT_LT(longestBlank(inkColumns(list, 1)), blanksWidth / 2) << "the view shows the blanks still";
            QTest::mouseClick(&bar, Qt::LeftButton, {}, partOf(bar, QStyle::SC_ScrollBarAddPage).center());
            EXPECT_EQ(bar.value(), bar.maximum());
            EXPECT_EQ(inkColumns(list, 1), ink);
        });
        ASSERT_EQ(shown, 1);
    }
}

} // namespace
} // namespace merivand
