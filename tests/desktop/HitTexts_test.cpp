/*
 * Checks the texts and column widths the desktop window uses for its hits by calling the functions
 * directly on made-up values, with no window or files. Counts and passed-over files become
 * Japanese sentences, and hits become grep lines or TSV. Copied lines keep the text's tabs and CR,
 * while TSV turns them into spaces so that columns and rows stay whole.
 */
#include "desktop/HitTexts.h"

#include "support/CodePageScope.h"

#include <gtest/gtest.h>

namespace merivand {
namespace {

TEST(HitTexts, CountTimeAndStop)
{
    EXPECT_EQ(hitCountText(1234, 56, 0.214, false), "1,234 行 / 56 ファイル（0.21 秒）");
    EXPECT_EQ(hitCountText(0, 0, 12.0, true), "0 行 / 0 ファイル（12.00 秒）（中止）");
}

TEST(HitTexts, WhatWasPassedOver)
{
    EXPECT_EQ(passedOverText(0, 0), "");
    EXPECT_EQ(passedOverText(3, 0), "読めないもの 3 個は検索しませんでした");
    EXPECT_EQ(passedOverText(0, 1200), "バイナリ 1,200 個は検索しませんでした");
    EXPECT_EQ(passedOverText(3, 2), "読めないもの 3 個・バイナリ 2 個は検索しませんでした");
    EXPECT_EQ(passedOverDetails({.unreadable = 0, .binary = 0, .firstUnreadable = {}}), "");
    // Three files were unreadable but only two are named, so a last line "…" shows that the list
    // isn't complete.
    EXPECT_EQ(passedOverDetails({.unreadable = 3, .binary = 0, .firstUnreadable = {"/d/a", "/d/b"}}),
              "読めないもの 3 個は検索しませんでした\n/d/a\n/d/b\n…");
}

const std::vector<ListedHit> kHits = {
    {.path = "/d/a.c", .file = "a.c", .line = 3, .text = "x\tfind", .spans = {{2, 6}}},
    {.path = "/d/s/b.c", .file = "s/b.c", .line = 10, .text = "find\r", .spans = {{0, 4}}},
};

TEST(HitTexts, CopiedHitsAreGrepLines)
{
    // The CR belongs to the hit's own text; only the LF is added.
    EXPECT_EQ(grepLines(kHits, {1}), "/d/s/b.c:10:find\r\n");
    EXPECT_EQ(grepLines(kHits, {0, 1}), "/d/a.c:3:x\tfind\n/d/s/b.c:10:find\r\n");
    // There are just two hits, and an index past them gives no line.
    EXPECT_EQ(grepLines(kHits, {5}), "");
}

TEST(HitTexts, ExportsInUtf8)
{
    const test::CodePageScope shiftJis(CodePage::ShiftJis);
    // The second byte of 表 in Shift JIS is also the code of a backslash, so the conversion has to
    // go by whole characters.
    const std::vector<ListedHit> japanese = {{.path = "/d/\x95\x5c.txt", .file = "\x95\x5c.txt", .line = 1,
                                              .text = "\x82\xa0\tb", .spans = {}}};
    EXPECT_EQ(grepExport(japanese), "/d/表.txt:1:あ\tb\n");
    EXPECT_EQ(tsvExport(japanese), "file\tline\ttext\n表.txt\t1\tあ b\n");
    EXPECT_EQ(tsvExport(kHits), "file\tline\ttext\na.c\t3\tx find\ns/b.c\t10\tfind \n");
}

TEST(HitTexts, TheTextColumnKeepsAThirdOfTheView)
{
    struct Case {
        int view, line, wanted, minimum;
        HitColumnWidths widths;
    } cases[] = {
        {900, 60, 200, 60, {200, 640}},   // room enough: as wide as its entries
        {900, 60, 5000, 60, {560, 280}},  // one long path: the text keeps a third
        {100, 60, 5000, 60, {60, 0}},     // a tiny view: the file column's minimum
        {900, 60, 10, 60, {60, 780}},     // never below the minimum
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        // In the second case 900 - 60 = 840 is shared out as 560 and 280.
        const HitColumnWidths widths = hitColumnWidths(c.view, c.line, c.wanted, c.minimum);
        EXPECT_EQ(widths.file, c.widths.file);
        EXPECT_EQ(widths.text, c.widths.text);
    }
}

} // namespace
} // namespace merivand
