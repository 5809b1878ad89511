/*
 * Checks the list widget from outside: the bytes it keeps, the text its model shows, row geometry,
 * scrolling, selection and the pixels drawn. An entry passes through two stages: add stores it and
 * count knows it at once, while the model gets it later, by showPendingEntries, by select or once
 * the event loop runs. Tests that read rows or rectangles therefore bring the entries into the
 * model first. Checks that depend on layout or painting poll with a wait, since these may lag
 * behind the call that causes them.
 */
#include "widgets/LineList.h"

#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "widgets/DisplayText.h"
#include "widgets/Fonts.h"

#include <QAbstractItemModel>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <QImage>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace merivand {
namespace {

// Asks the model with its default display role, so the result is decoded text; the stored bytes
// come from entryText. The row must already have reached the model.
QString shown(const LineList& list, int row)
{
    return list.model()->data(list.model()->index(row, 0)).toString();
}

// A visible list of `count` entries "entry 0", "entry 1", ...
struct ShownList {
    LineList list;
    explicit ShownList(int count)
    {
        // At 18 pixels a row, 289 pixels hold at most 16 whole rows, so a list of 100 or 1000
        // entries has rows that must be scrolled to.
        list.resize(569, 289);
        for (int i = 0; i < count; ++i)
            list.add("entry " + std::to_string(i));
        list.show();
        list.showPendingEntries();
    }
    bool inView(int row) const
    {
        // The whole rectangle must lie inside the viewport: a row cut at the top or bottom edge,
        // or wider than the viewport, counts as out of view.
        const QRect rect = list.visualRect(list.model()->index(row, 0));
        return list.viewport()->rect().contains(rect);
    }
};

TEST(LineList, RefusesEntriesPastItsCapacity)
{
    LineList list;
    list.setCapacity(3);
    list.add("a");
    list.add("b");
    list.add("c");
    // A try block instead of EXPECT_THROW, because the message is compared too. FAIL is reached
    // when the fourth add does not throw.
    try {
        list.add("d");
        FAIL() << "no error";
    } catch (const EOutOfResources& e) {
        EXPECT_EQ(toDisplayUtf8(e.message()), "行を挿入できません");
    }
    // The refused entry leaves nothing behind: the count stays at the capacity and the last entry
    // is still the third one.
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.entryText(2), "c");
}

TEST(LineList, CapacityOfNewListsAppliesToListsCreatedAfterwards)
{
    const int before = LineList::capacityOfNewLists();
    EXPECT_GE(before, 16'777'216);
    // Held in an optional so that reset can end the scope between the two lists. The first list
    // keeps the capacity of 1 it was created with, even though its entries are added after the
    // reset.
    std::optional<ScopedListCapacity> capacity(std::in_place, 1);
    LineList small;
    capacity.reset();
    LineList large;
    small.add("x");
    EXPECT_THROW(small.add("y"), EOutOfResources);
    EXPECT_EQ(large.capacity(), before);
}

TEST(LineList, EntryEndsAtItsFirstNulByte)
{
    struct Case {
        std::string text;
        std::string entry;
    };
    // The length 5 is passed because a string built from the bare literal would stop at the NUL
    // and lose the bytes this test needs. An entry that begins with NUL becomes empty but keeps
    // its index, so the cases after it still line up.
    const Case cases[] = {
        {"plain", "plain"},
        {std::string("ab\0cd", 5), "ab"},
        {std::string("\0rest", 5), ""},
        {"", ""},
        {std::string(255, 'w'), std::string(255, 'w')},
    };
    LineList list;
    for (const Case& c : cases)
        list.add(c.text);
    for (int i = 0; i < list.count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.entryText(i), cases[i].entry);
    }
}

TEST(LineList, DecodesEntriesOnlyForDisplay)
{
    struct Case {
        std::string bytes;
        QString display;
    };
    const Case cases[] = {
        {"\x83\x65\x83\x58\x83\x67", QStringLiteral("テスト")},
        {"abc", QStringLiteral("abc")},
        {"\x83", QString(QChar(0xFFFD))}, // a lead byte alone does not decode
    };
    LineList list;
    for (const Case& c : cases)
        list.add(c.bytes);
    list.showPendingEntries();
    for (int i = 0; i < list.count(); ++i) {
        SCOPED_TRACE(i);
        // Both forms are compared because decoding cannot be undone: the lone byte 83 is shown as
        // U+FFFD, from which the byte could not be recovered, yet entryText must still return it.
        EXPECT_EQ(shown(list, i), cases[i].display);
        EXPECT_EQ(list.entryText(i), cases[i].bytes);
    }
}

// The right edge of what is drawn in `row`: the last column with a dark
// pixel, or -1.
int inkRightEdge(LineList& list, int row)
{
    const QImage image = list.viewport()->grab().toImage();
    // Clipped to the image because a scrolled or wide row reaches past its edges, where there are
    // no pixels to read.
    const QRect rect = list.visualRect(list.model()->index(row, 0)) & image.rect();
    int right = -1;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            // Counts dark pixels on a light ground. A row with a dark background would report its
            // full width whatever its text, so the callers measure rows that are not selected.
            if (qGray(image.pixel(x, y)) < 128)
                right = std::max(right, x);
        }
    }
    return right;
}

// An entry is one row holding every byte: a control byte is a visible mark
// of its own, never a line break, and nothing is elided.  The ink of the
// row reaches as far as the whole text, or to the list's edge.
TEST(LineList, AnEntryIsOneRowWithEveryByteVisible)
{
    struct Case {
        std::string name;
        std::string bytes;
    };
    // The literals are split after each hex escape because an escape takes in all hex digits that
    // follow: "\x01b" would be one character, not the byte 01 and a "b".
    const Case cases[] = {
        {"LF", "alpha one\nbeta find two"},
        {"CR LF", "alpha one\r\nbeta find two"},
        {"TAB", "alpha\tone\tfind"},
        {"other controls", "a\x01" "b\x1a" "c\x7f" "d\x1b" "find"},
        {"255 bytes", std::string(255, 'w')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineList list;
        list.resize(569, 100);
        list.add(c.bytes);
        list.show();
        list.showPendingEntries();

        const QString row = shown(list, 0);
        EXPECT_EQ(row.size(), static_cast<qsizetype>(c.bytes.size())) << "one mark per byte";
        for (QChar ch : row)
            EXPECT_TRUE(ch.isPrint()) << "U+" << std::hex << int{ch.unicode()};

        const QFontMetrics metrics = list.fontMetrics();
        const int wholeWidth = metrics.horizontalAdvance(row);
        // A text that fits must be drawn to its own end, a wider one to the viewport's edge. Two
        // average characters are allowed as slack, since a glyph's ink can stop short of its
        // advance.
        const int expectedRight = std::min(wholeWidth, list.viewport()->width()) - 2 * metrics.averageCharWidth();
        ASSERT_TRUE(QTest::qWaitFor([&] { return inkRightEdge(list, 0) >= 0; })) << "nothing drawn";
        EXPECT_GE(inkRightEdge(list, 0), expectedRight) << "whole text " << wholeWidth << " pixels";
    }
}

// Presses Right until the rows scroll no further (or a bound is reached, so
// that a list that scrolls forever fails instead of running on).
void scrollToTheRightEnd(LineList& list)
{
    for (int presses = 0; presses < 10'000; ++presses) {
        // The end is recognised by a press that leaves the scroll value unchanged, so the caller
        // needs no knowledge of the bar's maximum.
        const int before = list.horizontalScrollBar()->value();
        QTest::keyClick(&list, Qt::Key_Right);
        if (list.horizontalScrollBar()->value() == before)
            return;
    }
}

// An entry wider than the list: Right scrolls it until its last character
// is in view, Left back to its start; the selection stays where it was.
TEST(LineList, RightAndLeftScrollEveryByteOfAWideEntryIntoView)
{
    struct Case {
        std::string name;
        std::string bytes;
    };
    // The first case is 249 + 6 = 255 bytes, with the needle as its last six. The 100 tabs are 100
    // marks of one character each, not jumps to tab stops.
    const Case cases[] = {
        {"hit at the end of 255 bytes", std::string(249, 'x') + "needle"},
        {"a short entry, then the wide one", std::string(120, 'x') + "needle"},
        {"control bytes", std::string(100, '\t') + "needle"},
        {"Shift JIS", [] {
             std::string text;
             for (int i = 0; i < 60; ++i)
                 text += "\x95\x5c\x8e\xa6"; // 表示
             return text + "needle";
         }()},
        {"Shift JIS past the length drawn whole", [] {
             // 800 pairs of two-byte characters and the needle make 3206 bytes but 1606
             // characters, so a width or position counted in bytes would be about twice too large.
             std::string text;
             for (int i = 0; i < 800; ++i)
                 text += "\x95\x5c\x8e\xa6"; // 表示
             return text + "needle";
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineList list;
        list.resize(569, 200);
        list.add("short");
        list.add(c.bytes);
        list.add("short again");
        list.show();
        list.showPendingEntries();
        // Selecting the narrow row gives the keys a selection they must not move, and keeps the
        // wide row unselected for the ink measurement.
        list.select(0);
        list.setFocus();

        const QFontMetrics metrics = list.fontMetrics();
        const int wholeWidth = metrics.horizontalAdvance(listRowText(c.bytes));
        // Without a row wider than the viewport there would be nothing to scroll, and the checks
        // below would mean nothing.
        ASSERT_GT(wholeWidth, list.viewport()->width());
        // One press moves the rows a few characters, not to the end.
        QTest::keyClick(&list, Qt::Key_Right);
        // Scrolling right moves the row's left edge below zero, so its negative is the distance
        // scrolled: a left of -40 means 40 pixels.
        const int moved = -list.visualRect(list.model()->index(1, 0)).left();
        EXPECT_GT(moved, 0);
        EXPECT_LE(moved, 8 * metrics.averageCharWidth());
        scrollToTheRightEnd(list);
        const QRect row = list.visualRect(list.model()->index(1, 0));
        // The text's end in viewport coordinates: a text 1800 pixels wide scrolled by 1240 ends at
        // 560. It must not exceed the viewport's width, and the ink must reach close to it.
        const int textEnd = row.left() + wholeWidth;
        EXPECT_LE(textEnd, list.viewport()->width()) << "the end of the entry stays out of view";
        ASSERT_TRUE(QTest::qWaitFor([&] { return inkRightEdge(list, 1) >= 0; })) << "nothing drawn";
        EXPECT_GE(inkRightEdge(list, 1), textEnd - 2 * metrics.averageCharWidth());
        EXPECT_EQ(list.selectedIndex(), 0);

        for (int presses = 0; presses < 10'000 && list.horizontalScrollBar()->value() > 0; ++presses)
            QTest::keyClick(&list, Qt::Key_Left);
        EXPECT_EQ(list.horizontalScrollBar()->value(), 0);
        EXPECT_EQ(list.visualRect(list.model()->index(1, 0)).left(), 0);
        EXPECT_EQ(list.selectedIndex(), 0);
    }
}

// The rows are as wide as the widest entry whatever its place: one added
// later widens them, clearing the list narrows them again.
TEST(LineList, RowsAreAsWideAsTheWidestEntry)
{
    LineList list;
    list.resize(569, 200);
    list.add("short");
    list.show();
    list.showPendingEntries();
    QTRY_COMPARE(list.horizontalScrollBar()->maximum(), 0);

    const std::string wide(200, 'w');
    // The wide entry goes into the middle, so a width taken from the first or last entry alone
    // would fail the check below.
    for (int i = 0; i < 1000; ++i)
        list.add(i == 500 ? wide : "an entry of an ordinary length");
    list.showPendingEntries();
    const int wideWidth = list.fontMetrics().horizontalAdvance(QString::fromStdString(wide));
    QTRY_VERIFY(list.horizontalScrollBar()->maximum() >= wideWidth - list.viewport()->width());
    // The upper bound keeps the rows from being much wider than their text; up to 16 pixels beyond
    // it are accepted.
    EXPECT_LE(list.horizontalScrollBar()->maximum(), wideWidth - list.viewport()->width() + 16);
    EXPECT_EQ(list.visualRect(list.model()->index(999, 0)).height(), LineList::kDefaultEntryHeight);

    // Clearing must also forget the widest width seen so far, or the bar would keep its old range
    // for the one short entry.
    list.clear();
    list.add("short");
    list.showPendingEntries();
    QTRY_COMPARE(list.horizontalScrollBar()->maximum(), 0);
}

// The glyphs the font (with its fallbacks) draws `text` with, each with the
// font it comes from.
std::vector<std::pair<quint32, QRawFont>> glyphsOf(const QString& text, const QFont& font)
{
    // The glyph runs exist only after a line has been laid out. Characters taken from a fallback
    // font come in a run of their own, so the font is recorded with each glyph.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    std::vector<std::pair<quint32, QRawFont>> glyphs;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        for (quint32 glyph : run.glyphIndexes())
            glyphs.emplace_back(glyph, run.rawFont());
    }
    return glyphs;
}

// Every mark that stands for a control byte is a real glyph of an installed
// font, in the faces the lists are drawn in: none is the empty box of a
// missing glyph (glyph 0).
TEST(LineList, EveryControlMarkHasAGlyph)
{
    std::string controls;
    // Starts at 1 because an entry ends at a NUL. Bytes 01 to 1F are 31, 7F makes 32, and the
    // added U+2424 makes the 33 expected below.
    for (int byte = 1; byte < 0x20; ++byte)
        controls += static_cast<char>(byte);
    controls += '\x7f';
    // ... and the mark of a line or paragraph separator.
    const QString marks = listRowText(controls) + QChar(char16_t(0x2424));
    ASSERT_EQ(marks.size(), 33);
    for (const QString& face : {faces::system, faces::gothic}) {
        const QFont font = designFont(face, 13);
        for (QChar mark : marks) {
            SCOPED_TRACE(face.toStdString() + " U+" + QString::number(mark.unicode(), 16).toStdString());
            const auto glyphs = glyphsOf(QString(mark), font);
            ASSERT_EQ(glyphs.size(), 1u);
            EXPECT_NE(glyphs[0].first, 0u) << "no font has the mark";
            EXPECT_TRUE(glyphs[0].second.supportsCharacter(mark)) << glyphs[0].second.familyName().toStdString();
        }
    }
}

// Ctrl+click and Ctrl+Space keep one entry selected, as a plain click and
// Space do.
TEST(LineList, CtrlClickAndCtrlSpaceKeepTheOneSelectedEntry)
{
    ShownList s(10);
    // The position is worked out at each call, so it stays right if the list has scrolled between
    // two clicks.
    const auto point = [&](int row) { return s.list.visualRect(s.list.model()->index(row, 0)).center(); };
    s.list.setFocus();
    QTest::mouseClick(s.list.viewport(), Qt::LeftButton, {}, point(3));
    ASSERT_EQ(s.list.selectedIndex(), 3);

    // A Ctrl+click that toggled would clear the selection here and give -1.
    QTest::mouseClick(s.list.viewport(), Qt::LeftButton, Qt::ControlModifier, point(3));
    EXPECT_EQ(s.list.selectedIndex(), 3);
    QTest::keyClick(&s.list, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(s.list.selectedIndex(), 3);
    QTest::mouseClick(s.list.viewport(), Qt::LeftButton, Qt::ControlModifier, point(6));
    EXPECT_EQ(s.list.selectedIndex(), 6);
    QTest::keyClick(&s.list, Qt::Key_Down, Qt::ControlModifier); // moves the focus only
    // Ctrl+Down has moved the focus from row 6 to row 7 with row 6 still selected; Ctrl+Space now
    // has to move the selection to 7, and a second press must not remove it.
    QTest::keyClick(&s.list, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(s.list.selectedIndex(), 7);
    QTest::keyClick(&s.list, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_EQ(s.list.selectedIndex(), 7);
    // The selection model is counted as well, because one selected index alone would not reveal a
    // second selected row.
    EXPECT_EQ(s.list.selectionModel()->selectedRows().size(), 1);
}

TEST(LineList, SelectSelectsTheEntryAndScrollsItIntoView)
{
    struct Case {
        int index;
        int selected;
    };
    // Valid indexes run from 0 to 999. One outside that range, such as 1000 or -1, is not clamped
    // to the nearest entry but leaves nothing selected.
    const Case cases[] = {{0, 0}, {5, 5}, {700, 700}, {999, 999}, {1000, -1}, {-1, -1}, {32767, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        ShownList s(1000);
        // Row 500 is selected first so that an index out of range has a selection to clear, and a
        // small index has to scroll back up.
        s.list.select(500);
        s.list.select(c.index);
        EXPECT_EQ(s.list.selectedIndex(), c.selected);
        if (c.selected >= 0) {
            EXPECT_TRUE(s.inView(c.selected));
        }
    }
}

TEST(LineList, EveryRowHasTheEntryHeight)
{
    ShownList s(100);
    for (int row : {0, 1, 50, 99}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(s.list.visualRect(s.list.model()->index(row, 0)).height(), 18);
    }
    // Tops exactly 18 apart also show that no gap or overlap lies between neighbouring rows.
    EXPECT_EQ(s.list.visualRect(s.list.model()->index(1, 0)).top(),
              s.list.visualRect(s.list.model()->index(0, 0)).top() + 18);
}

TEST(LineList, EntriesReachTheViewOnceTheHandlerReturns)
{
    LineList list;
    list.add("a");
    list.add("b");
    // No showPendingEntries here: the count is right straight away, while the model's rows come
    // through the event loop that qWaitFor runs.
    EXPECT_EQ(list.count(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return list.model()->rowCount() == 2; }));
}

TEST(LineList, ClickSelectsAndDoubleClickIsSignalled)
{
    ShownList s(10);
    QSignalSpy doubleClicks(&s.list, &LineList::listDoubleClicked);
    const QPoint third = s.list.visualRect(s.list.model()->index(2, 0)).center();
    QTest::mouseClick(s.list.viewport(), Qt::LeftButton, {}, third);
    EXPECT_EQ(s.list.selectedIndex(), 2);
    EXPECT_EQ(doubleClicks.count(), 0);
    const QPoint fifth = s.list.visualRect(s.list.model()->index(4, 0)).center();
    // The simulated double click includes an ordinary press, which selects the fifth row on the
    // way; the signal must still come just once.
    QTest::mouseDClick(s.list.viewport(), Qt::LeftButton, {}, fifth);
    EXPECT_EQ(s.list.selectedIndex(), 4);
    EXPECT_EQ(doubleClicks.count(), 1);
}

TEST(LineList, ClearRemovesEveryEntryAndTheSelection)
{
    ShownList s(10);
    s.list.select(3);
    s.list.clear();
    EXPECT_EQ(s.list.count(), 0);
    EXPECT_EQ(s.list.model()->rowCount(), 0);
    EXPECT_EQ(s.list.selectedIndex(), -1);
    s.list.add("again");
    // Selects directly after add, so select itself must bring the waiting entry into the model
    // before it looks up the row.
    s.list.select(0);
    EXPECT_EQ(s.list.selectedIndex(), 0);
    EXPECT_EQ(shown(s.list, 0), QStringLiteral("again"));
}

TEST(LineList, HoldsAMillionEntries)
{
    ShownList s(0);
    for (int i = 0; i < 1'000'000; ++i)
        s.list.add("a hit line of a typical length, number " + std::to_string(i));
    // Brings all the waiting entries into the model in one call, which is why the row count can be
    // checked without a wait.
    s.list.select(999'999);
    EXPECT_EQ(s.list.model()->rowCount(), 1'000'000);
    EXPECT_EQ(s.list.selectedIndex(), 999'999);
    EXPECT_TRUE(s.inView(999'999));
    EXPECT_EQ(shown(s.list, 123'456), QStringLiteral("a hit line of a typical length, number 123456"));
    // Going back to the top checks the row geometry at both ends of the scroll range, the far end
    // having been reached by select.
    s.list.verticalScrollBar()->setValue(0);
    EXPECT_TRUE(s.inView(0));
}

} // namespace
} // namespace merivand
