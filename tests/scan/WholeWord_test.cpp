#include "scan/WholeWord.h"

#include "ScanHits.h"

#include "scan/LineScanner.h"
#include "scan/MatchScanner.h"
#include "scan/PatternSearch.h"

#include <gtest/gtest.h>

#include <string>

namespace merivand {
namespace {

using test::Hits;
using test::hitsOf;

struct Row {
    std::string line, word;
    bool utf8;
    bool whole;
};

// Around "cat": a word is a run of ASCII letters, digits and "_" (and
// accented Latin letters); kanji, kana and the rest are words of their
// own kinds, and a byte that makes no character is no word character.
const Row kRows[] = {
    {"a cat b", "cat", false, true},
    {"a_cat b", "cat", false, false},
    {"9cat", "cat", false, false},
    {"(cat)", "cat", false, true},
    {"cat", "cat", false, true},
    {"\x95\x5C" "cat", "cat", false, true},         // 表 before it, a kanji
    {"\x81\x40" "cat\x81\x40", "cat", false, true}, // full-width spaces are no word characters
    {"\xB1" "cat", "cat", false, true},             // one-byte katakana
    {"\xE3\x81\x82" "cat", "cat", true, true},      // あ
    {"caf\xC3\xA9", "caf", true, false},            // café
    {"\xE3" "cat", "cat", true, true},              // a byte that makes no character
    {"\xFF" "ab", "ab", true, true},
    {"ab\xE3\x81", "ab", true, true},
    {"x\x95\x5C", "\\", false, false},               // the second byte of 表 is no character
    {"\x95\x5C", "\x95\x5C", false, true},
    {"\x95\x5C" "x", "\x95\x5C", false, true},
    {"\x95\x5C\x96\xCA", "\x95\x5C", false, false}, // 表面
    {"x \xE3\x81\x82\xE3\x81\x84", "\xE3\x81\x82\xE3\x81\x84", true, true},
    {"a-x", "-x", true, false},                      // as with grep -w
};

TEST(WholeWord, PlainStringsAreWholeWordsBetweenNonWordCharacters)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(::testing::PrintToString(row.line));
        for (const std::size_t blockSize : {std::size_t{1}, LineScanner::kDefaultBlockSize}) {
            const SearchRules rules{.encoding = row.utf8 ? Encoding::utf8() : Encoding::shiftJis(), .wholeWord = true};
            LineScanner scanner(row.word, true, rules, blockSize);
            EXPECT_EQ(hitsOf(scanner, row.line + "\r\n").size(), row.whole ? 1u : 0u);
        }
    }
}

TEST(WholeWord, PatternsTakeTheSameRule)
{
    for (const Row& row : kRows) {
        SCOPED_TRACE(::testing::PrintToString(row.line));
        const SearchRules rules{.encoding = row.utf8 ? Encoding::utf8() : Encoding::shiftJis(), .regex = true, .wholeWord = true};
        // The word as a pattern: a backslash that is a character escaped.
        std::string pattern;
        for (std::size_t i = 0; i < row.word.size(); ++i)
            pattern += row.word[i] == '\\' && isCharacterBoundary(row.word, i, row.utf8) ? "\\\\" : row.word.substr(i, 1);
        const PatternSearch search(pattern, true, rules);
        MatchScanner scanner(search.matcher(), search.prefilter(), search.foldsPrefilter(), rules);
        EXPECT_EQ(hitsOf(scanner, row.line + "\r\n").size(), row.whole ? 1u : 0u);
    }
}

TEST(WholeWord, TheFirstOccurrenceThatIsAWordIsTheHit)
{
    const std::string line = std::string(300, 'x') + " concatenate CAT cat";
    const SearchRules rules{.wholeLine = true, .wholeWord = true};
    LineScanner scanner("cat", false, rules);
    const Hits hits = hitsOf(scanner, line);
    ASSERT_EQ(hits.size(), 1u);
    // The piece around the hit: CAT, at 313.
    EXPECT_EQ(hits[0].line, line.substr(313 - (255 - 3) / 2, 255));
}

} // namespace
} // namespace merivand
