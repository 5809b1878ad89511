#include "scan/FileScanner.h"

#include "FoldScanSupport.h"
#include "scan/HitSpans.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace merivand {
namespace {

using test::foldRules;
using test::foldedHitLines;

// The eight lines every case searches, in the files' own encodings.
const std::vector<std::string> kLines = {
    "ファイル", "ﾌｧｲﾙ", "ふぁいる", "ＡＢＣ１２３", "ABC123", "ｶﾞｲﾄﾞ", "ガイド", "かいと"};

struct Case {
    const char* needle;
    bool width;
    bool kana;
    bool caseSensitive;
    std::vector<std::int64_t> lines;
};

const Case kCases[] = {
    {"ファイル", false, false, true, {1}},
    {"ファイル", true, false, true, {1, 2}},
    {"ファイル", false, true, true, {1, 3}},
    {"ふぁいる", true, true, true, {1, 2, 3}},
    {"ﾌｧｲﾙ", true, false, true, {1, 2}},
    {"ABC123", true, false, true, {4, 5}},
    {"abc１２３", true, false, false, {4, 5}},
    {"abc１２３", true, false, true, {}},  // case still counts
    {"ａｂｃ", false, false, false, {}},    // full-width letters fold their case only folded
    {"ガイド", true, false, true, {6, 7}},
    {"ｶﾞｲﾄﾞ", true, false, true, {6, 7}},
    {"ｶｲﾄ", true, true, true, {8}},        // voiced marks count
    {"かいと", true, true, true, {8}},
    {"ガイド", false, true, true, {7}},
};

class FoldScanTable : public ::testing::TestWithParam<test::EncodingPair> {};

TEST_P(FoldScanTable, FindsTheLinesOfEachCase)
{
    const test::EncodingPair pair = GetParam();
    for (const Case& c : kCases) {
        for (std::size_t readSize : {std::size_t{1}, std::size_t{5}, SIZE_MAX}) {
            const SearchRules rules = foldRules(pair, c.width, c.kana);
            EXPECT_EQ(foldedHitLines(kLines, pair, rules, c.needle, c.caseSensitive, readSize), c.lines)
                << c.needle << " width " << c.width << " kana " << c.kana << " case " << c.caseSensitive
                << " read " << readSize;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Encodings, FoldScanTable, ::testing::ValuesIn(test::kEncodingPairs),
    [](const auto& info) { return test::nameOf(info.param); });

// With Regex, a pattern without special characters is the plain string
// and folds; one with them folds too, its `.` one character as it stands.
TEST(FoldedPatterns, APlainPatternFoldsAsAString)
{
    for (const test::EncodingPair& pair : test::kEncodingPairs) {
        SearchRules rules = foldRules(pair, true, false);
        rules.regex = true;
        EXPECT_EQ(foldedHitLines(kLines, pair, rules, "ファイル", true), (std::vector<std::int64_t>{1, 2}))
            << test::nameOf(pair);
        EXPECT_EQ(foldedHitLines(kLines, pair, rules, "ファ.ル", true), (std::vector<std::int64_t>{1, 2}))
            << test::nameOf(pair);
    }
}

// A pattern's run that every match holds is found in its forms first, as
// a folded string: in either case mode, every form still turns up.
TEST(FoldedPatterns, ARunEveryMatchHoldsFindsAllItsForms)
{
    const struct {
        const char* pattern;
        bool width;
        bool kana;
        bool caseSensitive;
        std::vector<std::int64_t> lines;
    } cases[] = {
        {"abc[1１]", true, false, false, {4, 5}},
        {"abc[1１]", true, false, true, {}},
        {"ABC[1１]", true, false, true, {4, 5}},
        {"ガイ[ドト]", true, false, true, {6, 7}},
        {"ふぁい[るル]", true, true, true, {1, 2, 3}},
        {"ふぁい[るル]", false, true, true, {1, 3}},
    };
    for (const test::EncodingPair& pair : test::kEncodingPairs) {
        for (const auto& c : cases) {
            SearchRules rules = foldRules(pair, c.width, c.kana);
            rules.regex = true;
            EXPECT_EQ(foldedHitLines(kLines, pair, rules, c.pattern, c.caseSensitive), c.lines)
                << test::nameOf(pair) << " " << c.pattern << " case " << c.caseSensitive;
        }
    }
}

// The marks are on the text as it stands: ｶﾞｲﾄﾞ is marked whole for
// ガイド, and each form of ABC1 in a line of several.
TEST(FoldedMarks, MarkTheTextAsItStands)
{
    SearchRules rules;
    rules.encoding = Encoding::utf8();
    rules.foldWidth = true;
    rules.foldKana = true;
    using Marks = std::vector<std::pair<std::size_t, std::size_t>>;
    const LineMarks marks = lineMarksOfRun("ガイド", true, rules);
    EXPECT_EQ(marks("xｶﾞｲﾄﾞ"), (Marks{{1, 16}}));
    EXPECT_EQ(marks("がいど ガイド"), (Marks{{0, 9}, {10, 19}}));
    EXPECT_EQ(marks("ｶｲﾄﾞ"), Marks{});
    const LineMarks letters = lineMarksOfRun("abc1", false, rules);
    EXPECT_EQ(letters("ABC1 ＡｂＣ１"), (Marks{{0, 4}, {5, 17}}));
}

// In Shift JIS a match begins on a character: the second byte of ポ
// (0x83 0x7C) is no |.
TEST(FoldedMarks, BeginOnCharactersInShiftJis)
{
    SearchRules rules;
    rules.foldWidth = true;
    const LineMarks marks = lineMarksOfRun("|", true, rules);
    using Marks = std::vector<std::pair<std::size_t, std::size_t>>;
    EXPECT_EQ(marks("\x83\x7C|\x81\x62"), (Marks{{2, 3}, {3, 5}})); // ポ|｜
}

} // namespace
} // namespace merivand
