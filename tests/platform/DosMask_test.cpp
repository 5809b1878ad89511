#include "platform/CodePage.h"
#include "platform/DosMask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace merivand {
namespace {

TEST(DosMask, PatternsMatchNamesByTheOldRules)
{
    setActiveCodePage(CodePage::ShiftJis);
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const Case cases[] = {
        {"*.*", "a.txt", true},
        {"*.*", "README", true}, // no dot: "*.*" still matches
        {"*.*", "archive.tar.gz", true},
        {"*", "README", true},
        {"*.", "README", true}, // "*." is the names without an extension
        {"*.", "a.txt", false},
        {"*.TXT", "memo.txt", true}, // ASCII case is ignored
        {"*.txt", "MEMO.TXT", true},
        {"*.TXT", "memo.txt~", false},
        {"*.TXT", "txt", false},
        {"A*", "abc.doc", true},
        {"A*", "bac", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"a?c", "abbc", false},
        {"?", "", false},
        {"A*.*", "abc", true},
        {"A*.*", "bcd", false},
        {"a?", "a", false}, // no padding: "?" is always one character
        {"*.t*", "txt", false},
        {"*", "", true},
        {"*.*", "", false},
        {"*.*", "\x95\x5C", true},
        {"*", "\x95\x5C.txt", true},
        {"*a*b*", "xxaxxbxx", true},
        {"*a*b*", "xxbxxaxx", false},
        {"*.*.*", "a.b", false},
        {"data*.csv", "data-2024.CSV", true},
        {"x.txt", "x.txt", true},
        {"x.txt", "x.tx", false},
        // "?" takes a whole double-byte character ("表" is 0x95 0x5C).
        {"?.txt", "\x95\x5C.txt", true},
        {"??.txt", "\x95\x5C.txt", false},
        // A trail byte that looks like "a" (0x61) is no letter: "ア" 0x83 0x41
        // must not match 0x83 0x61.
        {"\x83\x41", "\x83\x61", false},
        {"\x83\x41*", "\x83\x41Z", true},
        // A pattern's ending is matched from where a character starts: the
        // "a" after 0x83 is its trail byte, the "A" of "アA.txt" a letter.
        {"*a.txt", "\x83" "a.txt", false},
        {"*a.txt", "\x83\x41" "a.txt", true},
        {"*.TXT", "\x93\xFA\x96\x7B.txt", true},
        {"*.TXT", "a.txt.txt", true},
        {"*t", "\x83t", false},
        {"*", "\x83", true},
        {"*.", "README", true}, // the names without an extension
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.name);
        EXPECT_EQ(matchesDosPattern(c.pattern, c.name), c.matches);
    }
}

// A "*" and then ASCII characters is matched by the name's ending; the
// same pattern with a second "*" by the walk that matches every other
// pattern: both agree on random names of letters, dots, Shift JIS lead
// and trail bytes and UTF-8 bytes, in both code pages.
TEST(DosMask, PatternEndingsMatchAsTheWalkMatchesThem)
{
    std::mt19937 random(7);
    const std::string nameBytes = std::string("aAtTxX.-") + "\x81\x83\x95\xE0\xC3\xE6\xA9\x97\x5C";
    const std::string patternBytes = "aAtTxX.-";
    const auto pick = [&random](const std::string& bytes, std::size_t most) {
        std::string text;
        for (std::size_t length = random() % (most + 1); length > 0; --length)
            text += bytes[random() % bytes.size()];
        return text;
    };
    for (const CodePage page : {CodePage::ShiftJis, CodePage::Utf8}) {
        setActiveCodePage(page);
        for (int i = 0; i < 20000; ++i) {
            const std::string ending = pick(patternBytes, 3);
            const std::string name = pick(nameBytes, 6);
            SCOPED_TRACE(testing::Message() << (page == CodePage::Utf8 ? "UTF-8 " : "Shift JIS ") << ending << " / "
                                            << name);
            ASSERT_EQ(matchesDosPattern("*" + ending, name), matchesDosPattern("**" + ending, name));
        }
    }
    setActiveCodePage(CodePage::ShiftJis);
}

TEST(DosMask, SemicolonsListPatterns)
{
    struct Case {
        const char* mask;
        std::vector<std::string> patterns;
    };
    const Case cases[] = {
        {"*.*", {"*.*"}},
        {"*.TXT;A*", {"*.TXT", "A*"}},
        {"*.TXT; *.DOC ", {"*.TXT", "*.DOC"}}, // blanks around are layout
        {";*.c;;", {"*.c"}},
        {"", {"*.*"}}, // an empty mask lists every file
        {";", {"*.*"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(DosMask(c.mask).patterns(), c.patterns);
    }
}

TEST(DosMask, CountsEveryPatternThatMatches)
{
    const DosMask mask("*.TXT;A*;*.*");
    EXPECT_EQ(mask.countMatches("a.txt"), 3);
    EXPECT_EQ(mask.countMatches("b.txt"), 2);
    EXPECT_EQ(mask.countMatches("abc"), 2);
    EXPECT_EQ(mask.countMatches("zz"), 1);
    EXPECT_EQ(DosMask("*.c").countMatches("a.h"), 0);
}

// The masks every name matches count each pattern for every name but the
// empty one, which only "*" matches.
TEST(DosMask, MasksOfEveryNameCountEachPattern)
{
    struct Case {
        const char* mask;
        const char* name;
        int count;
    };
    const Case cases[] = {
        {"*.*", "a.txt", 1},       {"*.*", "README", 1},   {"*.*", "", 0},
        {"*", "", 1},              {"*;*.*", "a", 2},      {"*;*.*", "", 1},
        {"*.*;*.*;*", "x.y", 3},   {"", "a", 1},           {"*.*;*.c", "a.h", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.mask) + " / " + c.name);
        EXPECT_EQ(DosMask(c.mask).countMatches(c.name), c.count);
    }
}

TEST(DosMask, NamesSortIgnoringAsciiCaseWithTiesByBytes)
{
    std::vector<std::string> names = {"b", "A", "a", "B", "ab", "Aa", "_x", "1", "a.txt", "A.TXT"};
    std::sort(names.begin(), names.end(), nameLess);
    // "_" (0x5F) sorts after the upper-cased letters, as bytes do.
    const std::vector<std::string> expected = {"1", "A", "a", "A.TXT", "a.txt", "Aa", "ab", "B", "b", "_x"};
    EXPECT_EQ(names, expected);
}

TEST(DosMask, NameOrderIsStrict)
{
    const char* names[] = {"a", "A", "ab", "AB", "b", ""};
    for (const char* x : names) {
        SCOPED_TRACE(x);
        EXPECT_FALSE(nameLess(x, x));
        for (const char* y : names)
            if (std::string(x) != y) {
                EXPECT_NE(nameLess(x, y), nameLess(y, x)) << y;
            }
    }
}

// nameLess is the order of the names with their ASCII letters upper-cased,
// the bytes where those are equal.  A Shift JIS second byte that is an
// ASCII letter is folded in both alike.
TEST(DosMask, NameLessOrdersByTheUpperCasedNamesThenTheBytes)
{
    const auto upperCased = [](std::string name) {
        for (char& byte : name)
            if (byte >= 'a' && byte <= 'z')
                byte = static_cast<char>(byte - 'a' + 'A');
        return name;
    };
    const std::string names[] = {"", "a", "A", "ab", "AB", "aB", "b", "_x", "a.txt", "A.TXT", "\x83" "a", "\x83" "A",
        "text9.txt", "TEXT10.txt", "z", "{", "\xff"};
    for (const std::string& x : names) {
        for (const std::string& y : names) {
            SCOPED_TRACE(x + " / " + y);
            const std::string kx = upperCased(x);
            const std::string ky = upperCased(y);
            EXPECT_EQ(kx < ky || (kx == ky && x < y), nameLess(x, y));
        }
    }
}

} // namespace
} // namespace merivand
