// The list's ways of showing rows that the desktop behaviour uses: tab
// stops, file and line columns, line numbers in a margin, marked text; and
// the controls following their window's size.
#include "platform/CodePage.h"
#include "support/TempDir.h"
#include "widgets/DisplayText.h"
#include "widgets/GrowWithWindow.h"
#include "widgets/LineList.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace merivand {
namespace {

QString shown(const LineList& list, int row, int role = Qt::DisplayRole)
{
    return list.model()->data(list.model()->index(row, 0), role).toString();
}

TEST(DesktopRows, TabsReachTheNextStopOfEightColumns)
{
    setActiveCodePage(CodePage::ShiftJis);
    struct Case {
        std::string bytes;
        QString row;
    };
    const Case cases[] = {
        {"\tx", "        x"},
        {"abc\tx", "abc     x"},
        {"abcdefgh\tx", "abcdefgh        x"},
        {"a\t\tb", "a               b"},
        // A double-byte character takes two columns: テ (2) + "ab" reaches 4.
        {"\x83\x65" "ab\tx", QString::fromUtf8("テab    x")},
        // Other control bytes stay marks of one column.
        {"\x1b\tx\r", QString::fromUtf8("␛       x␍")},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(tabbedRowText(c.bytes), c.row);
    }
    // Without tab stops a TAB is a mark, as ever.
    EXPECT_EQ(listRowText("a\tb"), QString::fromUtf8("a␉b"));
}

// Real data: a C header of the system, whose columns line up with tabs.
TEST(DesktopRows, AHeadersDefinesLineUpInColumns)
{
    const std::string header = test::readFile("/usr/include/asm-generic/errno-base.h");
    const std::size_t at = header.find("#define\tEINVAL\t\t22");
    ASSERT_NE(at, std::string::npos);
    const std::string line = header.substr(at, header.find('\n', at) - at);
    LineList list;
    list.setTabStops(true);
    list.add(line);
    list.add("#define\tE2BIG\t\t 7");
    list.showPendingEntries();
    const QString row = shown(list, 0);
    EXPECT_EQ(row.indexOf(QStringLiteral("EINVAL")), 8);
    EXPECT_EQ(row.indexOf(QStringLiteral("22")), 24);
    EXPECT_FALSE(row.contains(QChar(0x2409)));
    EXPECT_EQ(shown(list, 1).indexOf(QStringLiteral(" 7")), 24);
}

TEST(DesktopRows, FileAndLineNumberStandInColumnsBeforeTheText)
{
    setActiveCodePage(CodePage::ShiftJis);
    LineList list;
    list.setTabStops(true);
    for (const char* text : {"first", "\tsecond", "third", "no column"})
        list.add(text);
    auto columns = std::make_shared<LineListModel::RowColumns>();
    columns->files = {QStringLiteral("a.c"), QString::fromUtf8("サブ/long.c")};
    columns->rows = {{0, 7}, {1, 1234}, {0, 12}};
    list.setRowColumns(columns);
    list.showPendingEntries();

    // "サブ/long.c" takes 11 columns, "1234" four: every text starts at
    // column 11 + 2 + 4 + 2 = 19, line numbers end at column 17.
    const QStringList rows = {shown(list, 0), shown(list, 1), shown(list, 2)};
    const auto spaces = [](int n) { return QString(n, QLatin1Char(' ')); };
    EXPECT_EQ(rows[0], "a.c" + spaces(8 + 2 + 3) + "7  first");
    EXPECT_EQ(rows[1], QString::fromUtf8("サブ/long.c  1234          second"));
    EXPECT_EQ(rows[2], "a.c" + spaces(8 + 2 + 2) + "12  third");
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const QString text = shown(list, row, LineListModel::TextRole);
        EXPECT_EQ(displayColumns(rows[row].chopped(text.size())), 19);
    }
    EXPECT_EQ(shown(list, 1, LineListModel::FileRole), QString::fromUtf8("サブ/long.c"));
    EXPECT_EQ(list.model()->data(list.model()->index(1, 0), LineListModel::LineRole).toLongLong(), 1234);
    // An entry past the columns' rows has empty columns.
    EXPECT_EQ(shown(list, 3, LineListModel::TextRole), QStringLiteral("no column"));
    EXPECT_FALSE(list.model()->data(list.model()->index(3, 0), LineListModel::FileRole).isValid());
    // The entries themselves are the bytes added.
    EXPECT_EQ(list.entryText(1), "\tsecond");
}

TEST(DesktopRows, MarkedRangesFollowTheCaseRule)
{
    using Ranges = std::vector<std::pair<qsizetype, qsizetype>>;
    EXPECT_EQ(markedRanges("find FIND Find", "find", true), (Ranges{{0, 4}}));
    EXPECT_EQ(markedRanges("find FIND Find", "find", false), (Ranges{{0, 4}, {5, 4}, {10, 4}}));
    EXPECT_EQ(markedRanges("aaaa", "aa", true), (Ranges{{0, 2}, {2, 2}}));
    EXPECT_EQ(markedRanges("abc", "", false), Ranges{});
    // Only ASCII letters fold, as the search compares them.
    EXPECT_EQ(markedRanges(QString::fromUtf8("Ä ä"), QString::fromUtf8("ä"), false), (Ranges{{2, 1}}));
}

// The list drawn: the marked text lies on a band of its own colour, the
// rest of the row does not.
TEST(DesktopRows, TheMarkedTextIsDrawnOnABand)
{
    LineList list;
    list.resize(400, 100);
    list.add("xxxx find xxxx");
    list.setMarkedText(QStringLiteral("FIND"), false);
    list.show();
    list.showPendingEntries();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const QImage image = list.viewport()->grab().toImage();
    const QFontMetrics metrics(list.font());
    const int margin = list.textMargin();
    const int markLeft = margin + metrics.horizontalAdvance(QStringLiteral("xxxx "));
    const int markRight = markLeft + metrics.horizontalAdvance(QStringLiteral("find"));
    // Sampled between rows of text: the top line of the row holds no glyph.
    const QColor plain = image.pixelColor(image.width() - 5, 1);
    EXPECT_NE(image.pixelColor((markLeft + markRight) / 2, 1), plain);
    EXPECT_EQ(image.pixelColor(markLeft / 2, 1), plain);
    EXPECT_EQ(image.pixelColor(markRight + 20, 1), plain);
}

TEST(DesktopRows, LineNumbersStandInAMarginLeftOfTheRows)
{
    LineList list;
    list.resize(400, 300);
    for (int i = 0; i < 1500; ++i)
        list.add("line " + std::to_string(i + 1));
    list.setLineNumbers(true);
    list.show();
    list.showPendingEntries();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QWidget* margin = list.lineNumberMargin();
    ASSERT_NE(margin, nullptr);
    // Wide enough for "1500", right beside the rows, as tall as they are.
    QTRY_VERIFY(margin->width() >= list.fontMetrics().horizontalAdvance(QStringLiteral("1500")));
    EXPECT_EQ(margin->geometry().right() + 1, list.viewport()->geometry().left());
    EXPECT_EQ(margin->height(), list.viewport()->height());
    // Something is drawn in it.
    const QImage image = margin->grab().toImage();
    const QColor face = image.pixelColor(0, 0);
    bool drawn = false;
    for (int x = 0; x < image.width() && !drawn; ++x)
        for (int y = 0; y < 18 && !drawn; ++y)
            drawn = image.pixelColor(x, y) != face;
    EXPECT_TRUE(drawn);
    list.setLineNumbers(false);
    EXPECT_EQ(list.lineNumberMargin(), nullptr);
    EXPECT_EQ(list.viewport()->geometry().left(), list.frameWidth());
    // The list itself still follows its rows.
    list.add("line 1501");
    list.showPendingEntries();
    EXPECT_EQ(list.model()->rowCount(), 1501);
    list.select(1500);
    EXPECT_EQ(list.selectedIndex(), 1500);
}

// The copy keys go to the list's owner when it takes them (the result
// list); otherwise (the viewer) the view copies the current row as before.
TEST(DesktopRows, CtrlCGoesToTheOwnerOrCopiesTheRow)
{
    LineList list;
    list.add("a\tb");
    list.select(0);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("a␉b"));

    int requests = 0;
    QObject::connect(&list, &LineList::copyRequested, [&] { ++requests; });
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST(DesktopRows, ControlsFollowTheirWindowsSize)
{
    const QRect designed(56, 40, 569, 289);
    struct Case {
        Follow follow;
        QSize growth;
        QRect placed;
    };
    const Case cases[] = {
        {Follow{}, {100, 50}, designed},
        {Follow{.width = true, .height = true}, {100, 50}, QRect(56, 40, 669, 339)},
        {Follow{.right = true}, {100, 50}, QRect(156, 40, 569, 289)},
        {Follow{.right = true, .bottom = true}, {-10, -20}, QRect(46, 20, 569, 289)},
        {Follow{.height = true}, {0, -1000}, QRect(56, 40, 569, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placed.width());
        EXPECT_EQ(followedGeometry(designed, c.growth, c.follow), c.placed);
    }

    QWidget window;
    window.resize(807, 407);
    QWidget list(&window), button(&window);
    list.setGeometry(designed);
    button.setGeometry(664, 56, 89, 33);
    followContainerSize(window, {{&list, Follow{.width = true, .height = true}}, {&button, Follow{.right = true}}});
    window.show();
    window.resize(1207, 607);
    QTRY_COMPARE(list.geometry(), QRect(56, 40, 969, 489));
    EXPECT_EQ(button.geometry(), QRect(1064, 56, 89, 33));
}

} // namespace
} // namespace merivand
