// The desktop window's preview pane with its real widgets: it marks in the
// hit's file what the run matched, by the run's own rules (a pattern's
// match, not its text; no part of a word; whole characters of the code
// page), on the hit line and on the lines around it alike.
#include "desktop/PreviewPane.h"

#include "platform/CodePage.h"
#include "support/RunMarkCases.h"
#include "support/TempDir.h"
#include "widgets/LineList.h"
#include "widgets/LineListModel.h"

#include <QAbstractItemModel>
#include <QTest>

#include <gtest/gtest.h>

namespace merivand {
namespace {

using test::RowMarks;
using test::RunMarkCase;

// The marks of every row of the preview of the hit on line 2 of a file of
// `lines` (program bytes, CR LF between).
std::vector<RowMarks> previewMarks(const RunMarkCase& c, const std::vector<std::string>& lines)
{
    test::TempDir tmp;
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    const std::string path = tmp.file("A.TXT");
    test::writeFile(path, text);
    PreviewPane pane;
    pane.resize(600, 300);
    pane.QWidget::show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&pane));
    pane.show(ListedHit{.path = path, .file = "A.TXT", .line = 2, .text = c.line, .spans = {}}, c.rules,
              c.searchString, c.matchCase);
    const LineList& list = pane.list();
    EXPECT_EQ(list.selectedIndex(), 1);
    std::vector<RowMarks> marks;
    for (int row = 0; row < list.count(); ++row)
        marks.push_back(list.rowMarks(row, list.model()->index(row, 0).data(LineListModel::TextRole).toString()));
    return marks;
}

// The cases of the result list and the viewer, in Shift JIS.
TEST(PreviewPane, MarksTheRunsOwnMatchesOnTheHitLine)
{
    for (const RunMarkCase& c : test::runMarkCases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(previewMarks(c, {"first", c.line, "last"}), (std::vector<RowMarks>{{}, c.marks, {}}));
    }
}

// The lines around the hit are marked by the same rules: a whole word
// inside a longer one is not, a pattern's match is.
TEST(PreviewPane, MarksTheLinesAroundTheHitByTheSameRules)
{
    const RunMarkCase word{"a whole word", {.wholeWord = true}, true, "cat", "cat", {}};
    EXPECT_EQ(previewMarks(word, {"concatenate", "cat", "a cat."}),
              (std::vector<RowMarks>{{}, {{0, 3}}, {{2, 3}}}));
    const RunMarkCase pattern{"a pattern", test::withRegex(), true, "a.b", "axb", {}};
    EXPECT_EQ(previewMarks(pattern, {"a.b", "axb", "ab a-b"}),
              (std::vector<RowMarks>{{{0, 3}}, {{0, 3}}, {{3, 3}}}));
}

// With CodePage=65001 the spans are ranges of UTF-8, marked as the
// characters they hold.
TEST(PreviewPane, MarksTheRunsOwnMatchesInUtf8)
{
    const CodePage saved = activeCodePage();
    setActiveCodePage(CodePage::Utf8);
    SearchRules utf8;
    utf8.encoding = Encoding::utf8();
    SearchRules utf8Pattern = test::withRegex(utf8);
    SearchRules utf8Word = utf8;
    utf8Word.wholeWord = true;
    const std::vector<RunMarkCase> cases = {
        // テ. matches テス, two characters of six bytes.
        {"UTF-8, a pattern", utf8Pattern, true, "テ.", "aテスト", {{1, 2}}},
        {"UTF-8, a whole word", utf8Word, true, "cat", "日本concatenate cat", {{14, 3}}},
        {"UTF-8, a literal", utf8, true, "検索", "全文検索の検索", {{2, 2}, {5, 2}}},
    };
    for (const RunMarkCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(previewMarks(c, {"first", c.line, "last"}), (std::vector<RowMarks>{{}, c.marks, {}}));
    }
    setActiveCodePage(saved);
}

} // namespace
} // namespace merivand
