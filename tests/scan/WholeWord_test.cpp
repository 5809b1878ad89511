#include "scan/WholeWord.h"

#include "scan/LiteralMatcher.h"

#include <gtest/gtest.h>

#include <string>

namespace merivand {
namespace {

TEST(WholeWord, WordCharactersAreAsciiLettersDigitsUnderscoreAndEveryOtherCharacter)
{
    struct Row {
        std::string line;
        MatchSpan span;
        bool utf8;
        bool whole;
    };
    const Row rows[] = {
        {"a cat b", {2, 5}, false, true},
        {"a_cat b", {2, 5}, false, false},
        {"9cat", {1, 4}, false, false},
        {"(cat)", {1, 4}, false, true},
        {"cat", {0, 3}, false, true},
        {"\x95\x5C" "cat", {2, 5}, false, false},         // 表 before it
        {"\x81\x40" "cat\x81\x40", {2, 5}, false, false}, // full-width spaces are characters too
        {"\xB1" "cat", {1, 4}, false, false},             // one-byte katakana
        {"\xE3\x81\x82" "cat", {3, 6}, true, false},      // あ
        {"\xE3" "cat", {1, 4}, true, true},               // a byte that makes no character
        {"cat\x81", {0, 3}, false, true},                 // a lead byte at the end makes none
        {"x\x95\x5C", {2, 3}, false, false},              // inside a character
        {"\x95\x5C", {0, 2}, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.line));
        EXPECT_EQ(isWholeWord(row.line, row.span, row.utf8), row.whole);
    }
}

TEST(WholeWord, WrappedMatcherTakesTheFirstOccurrenceThatIsAWord)
{
    const LiteralMatcher cat("cat", false, false, false);
    const WholeWordMatcher words(cat, false);
    EXPECT_EQ(words.find("concatenate CAT cat", 0), (MatchSpan{12, 15}));
    EXPECT_FALSE(words.find("concatenate", 0));
}

} // namespace
} // namespace merivand
