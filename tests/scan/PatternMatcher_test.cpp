/*
 * Holds the matching of patterns and plain strings up against answers found another way: grep's
 * line numbers on the same lines, a byte-level search of Vim's tutor, and tables of expected
 * spans, messages and literals. The broad tests send a text held in memory through a scanner with
 * hitsOf and compare the numbers of the reported lines, so matcher, line splitting and numbering
 * are checked together. The narrower ones call PatternMatcher or requiredLiteral directly, with no
 * scanner between. The Japanese cases are spelled as raw bytes, because what a pattern means
 * depends on the encoding it is compiled for.
 */
#include "scan/PatternMatcher.h"

#include "GrepOracle.h"
#include "ScanHits.h"

#include "platform/CharacterBytes.h"
#include "platform/CodePage.h"
#include "scan/LineScanner.h"
#include "scan/MatchScanner.h"
#include "scan/PatternSearch.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <glob.h>
#include <regex.h>

#include <set>
#include <string>
#include <vector>

namespace merivand {
namespace {

using test::hitsOf;

// ファ, イ and ル in Shift JIS and in UTF-8.
struct Katakana {
    std::string fa, i, ru;
};
// The second bytes of the first three characters, 0x74, 0x40 and 0x43, are also ASCII t, @ and C,
// so matching that went byte by byte could mistake half a character for a letter. In UTF-8 each of
// these characters takes three bytes, none of them in the ASCII range.
const Katakana kShiftJis{"\x83\x74\x83\x40", "\x83\x43", "\x83\x8B"};
const Katakana kUtf8{"\xE3\x83\x95\xE3\x82\xA1", "\xE3\x82\xA4", "\xE3\x83\xAB"};

// The numbers of the hit lines of the scan the run makes for these rules:
// line by line for a pattern, by the line scanner for a plain string.
std::vector<std::int64_t> lineNumbersOf(const std::string& file, const std::string& searchString, bool caseSensitive,
    const SearchRules& rules)
{
    // Declared outside the branches because the two scanners are unrelated types to hitsOf, a
    // template. Each scan runs inside its own branch, while the search that its scanner was built
    // from is still alive.
    test::Hits hits;
    if (rules.regex) {
        const PatternSearch search(searchString, caseSensitive, rules);
        MatchScanner scanner(search.matcher(), search.prefilter(), search.foldsPrefilter(), rules);
        hits = hitsOf(scanner, file);
    } else {
        LineScanner scanner(searchString, caseSensitive, rules);
        hits = hitsOf(scanner, file);
    }
    // Kept in the order reported and with repeats, so a line reported twice or out of order makes
    // the comparison fail.
    std::vector<std::int64_t> numbers;
    for (const test::Hit& hit : hits)
        numbers.push_back(hit.number);
    return numbers;
}

const std::vector<std::string> kAsciiLines = {
    "hello world", "Hello World", "HELLO", "say hello_there", "hello-there", "foo bar baz", "foobar", "barfoo",
    "2026-12-20 meeting", "on 1999-01-01.", "12-34-5678", "abc123", "x", "", "a+b=c", "tab\there", "end.",
    "(paren)", "[bracket]", "aaa", "aaaa b", "colour color", "The cat sat", "concatenate", "cat", "CAT!",
    "under_score word", "word", "words and more", "a.b", "axb", "^caret", "dollar$", "back\\slash", "quartz-lamp",
    "quartz-lump x", "QUARTZ-LAMP", "ending with space ",
};

// Patterns that mean the same to grep -E and to the Perl syntax.
const std::vector<std::string> kPatterns = {
    "hello", "^hello", "world$", "^$", "hel+o", "colou?r", "(foo|bar)+", "^(foo|bar)$", "[0-9]{4}-[0-9]{2}-[0-9]{2}",
    "[^a-z ]", "a.b", "a\\.b", "\\bcat\\b", "cat\\b", "\\w+_\\w+", "[[:digit:]]+", "[[:upper:]]{3}", "x|y|z",
    "(a|b)c", "a{3}", "a{2,3} ", "^.{5}$", "\\(paren\\)", "\\[", "\\$", "\\^", "\\\\", "quartz-l[a-z]+p", "t.e",
    "[.]", "o w", " $", "e(n|x)d", "wor(d|ds)", "^[A-Z]", "[aeiou]{2}", "(ab|a)(c|bcd)",
};

// Each pattern runs four times, with and without case and with and without whole words, and grep's
// answer for the same options is the expected one.
TEST(PatternMatcher, FindsTheLinesGrepExtendedFindsOnAsciiLines)
{
    test::TempDir dir;
    std::string file;
    for (const std::string& line : kAsciiLines)
        file += line + "\n";
    // grep reads the lines from disk while the scanner gets the same bytes from memory, so both
    // number the same text.
    test::writeFile(dir.file("lines.txt"), file);
    // These lines end in a bare LF, so the rules accept any line end; the tests below with CR LF
    // text leave that off.
    const SearchRules rules{.anyLineEnd = true, .regex = true};
    for (const std::string& pattern : kPatterns)
        for (const bool caseSensitive : {true, false})
            for (const bool wholeWord : {false, true}) {
                SCOPED_TRACE(pattern + (caseSensitive ? "" : " -i") + (wholeWord ? " -w" : ""));
                std::vector<std::string> options{"-E"};
                if (!caseSensitive)
                    options.push_back("-i");
                if (wholeWord)
                    options.push_back("-w");
                // Whole word is a field of the rules and needs a changed copy, whereas case
                // travels as an argument of its own.
                SearchRules these = rules;
                these.wholeWord = wholeWord;
                EXPECT_EQ(lineNumbersOf(file, pattern, caseSensitive, these),
                    test::grepLineNumbers(dir, dir.file("lines.txt"), options, pattern));
            }
}

// With regex left out of the rules, lineNumbersOf takes its LineScanner branch, and -F makes grep
// read the needle literally too: "a.b" must not find "axb". Needles such as "-" and "(" test the
// edges of the word rule. In "hello-there" the hyphen has a letter on either side, so grep -w does
// not count it as a whole word.
TEST(PatternMatcher, WholeWordOnPlainStringsFindsTheLinesGrepFixedWordFinds)
{
    test::TempDir dir;
    std::string file;
    for (const std::string& line : kAsciiLines)
        file += line + "\n";
    test::writeFile(dir.file("lines.txt"), file);
    const SearchRules rules{.anyLineEnd = true, .wholeWord = true};
    for (const std::string needle : {"hello", "cat", "word", "foo", "a", "a.b", "-", "hello_there", " ", "end.", "("})
        for (const bool caseSensitive : {true, false}) {
            SCOPED_TRACE(needle + (caseSensitive ? "" : " -i"));
            std::vector<std::string> options{"-F", "-w"};
            if (!caseSensitive)
                options.push_back("-i");
            EXPECT_EQ(lineNumbersOf(file, needle, caseSensitive, rules),
                test::grepLineNumbers(dir, dir.file("lines.txt"), options, needle));
        }
}

TEST(PatternMatcher, DotMatchesOneWholeCharacterInShiftJisAndUtf8)
{
    for (const bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "Shift JIS");
        const Katakana& k = utf8 ? kUtf8 : kShiftJis;
        // ファ, ファル, ファイル, ファイイル.
        const std::string file = k.fa + "\r\n" + k.fa + k.ru + "\r\n" + k.fa + k.i + k.ru + "\r\n" + k.fa + k.i + k.i + k.ru;
        const SearchRules rules{.encoding = utf8 ? Encoding::utf8() : Encoding::shiftJis(), .regex = true};
        EXPECT_EQ(lineNumbersOf(file, k.fa + "." + k.ru, true, rules), (std::vector<std::int64_t>{3}));
        // A class that leaves a character out matches one whole other.
        EXPECT_EQ(lineNumbersOf(file, k.fa + "[^x]" + k.ru, false, rules), (std::vector<std::int64_t>{3}));
        EXPECT_EQ(lineNumbersOf(file, k.fa + ".{2}" + k.ru, false, rules), (std::vector<std::int64_t>{4}));
    }
}

// The numbers of the LF lines of `file` in which `matcher` finds a match,
// through the line-by-line scan.
std::set<std::int64_t> matchingLines(const std::string& file, const LineMatcher& matcher, bool utf8)
{
    // The matcher brings the encoding it was compiled for. The EUC-JP text is scanned with utf8
    // false as well, and so under the Shift JIS rules.
    const SearchRules rules{.anyLineEnd = true, .encoding = utf8 ? Encoding::utf8() : Encoding::shiftJis(), .regex = true};
    MatchScanner scanner(matcher, "", false, rules);
    std::set<std::int64_t> numbers;
    for (const test::Hit& hit : hitsOf(scanner, file))
        numbers.insert(hit.number);
    return numbers;
}

// Vim's Japanese tutor, the same text in three encodings: ファ.ル compiled
// for each finds the same lines, those where ファ, one character and ル
// stand in the UTF-8 text.
TEST(PatternMatcher, FindsTheSameLinesOfVimsTutorInEachEncoding)
{
    glob_t found{};
    // A return of 0 means at least one path was found, so gl_pathv[0] is read only then. The
    // directory is copied into a string before globfree releases the paths.
    const bool there = ::glob("/usr/share/vim/vim*/tutor/tutor.ja.utf-8", 0, nullptr, &found) == 0;
    const std::string dir = there ? std::string(found.gl_pathv[0]).substr(0, std::string(found.gl_pathv[0]).rfind('/')) : "";
    globfree(&found);
    if (!there)
        GTEST_SKIP() << "vim-runtime's tutor is not installed";
    const std::string utf8 = test::readFile(dir + "/tutor.ja.utf-8");

    // A set, because one line may hold several matches and is inserted once for each.
    std::set<std::int64_t> expected;
    std::int64_t number = 1;
    for (std::size_t at = 0; at < utf8.size(); ++at) {
        if (utf8[at] == '\n')
            ++number;
        // The six bytes are ファ. The second test leaves out a ファ that ends the text, where no
        // character could follow.
        if (utf8.compare(at, 6, kUtf8.fa) != 0 || at + 6 >= utf8.size())
            continue;
        // The length of the one character after ファ, or 0 if the bytes there are not well formed.
        // For ファイル it is 3, so ル is looked for nine bytes after the start.
        const std::size_t middle = wellFormedUtf8Length(std::string_view(utf8).substr(at + 6));
        if (middle > 0 && utf8.compare(at + 6 + middle, 3, kUtf8.ru) == 0)
            expected.insert(number);
    }
    // Without this, empty sets on both sides would compare equal and the test would prove nothing.
    ASSERT_GT(expected.size(), 10u);

    EXPECT_EQ(matchingLines(utf8, PatternMatcher(kUtf8.fa + "." + kUtf8.ru, true, false, FileEncoding::Utf8), true),
        expected);
    EXPECT_EQ(matchingLines(test::readFile(dir + "/tutor.ja.sjis"),
                  PatternMatcher(kShiftJis.fa + "." + kShiftJis.ru, true, false, FileEncoding::ShiftJis), false),
        expected);
    EXPECT_EQ(matchingLines(test::readFile(dir + "/tutor.ja.euc"),
                  PatternMatcher("\xA5\xD5\xA5\xA1.\xA5\xEB", true, false, FileEncoding::EucJp), false),
        expected);
}

TEST(PatternMatcher, FoldsAsciiLettersOnlyInCaseInsensitiveMode)
{
    struct Row {
        std::string pattern, line;
        bool found;
    };
    // テ is 83 65 and ウ is 83 45: their second bytes are ASCII e and E, which folding single bytes
    // would make equal.
    const Row rows[] = {
        {"abc", "xABCx", true},
        {"[a-c]+", "CAB", true},
        {"\x82\x81", "\x82\x60", false}, // full-width a does not find full-width A
        {"\x83\x65", "\x83\x45", false}, // テ does not find ウ, as it would byte by byte
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pattern);
        PatternMatcher matcher(row.pattern, false, false, FileEncoding::ShiftJis);
        EXPECT_EQ(matcher.find(row.line, 0).has_value(), row.found);
    }
}

TEST(PatternMatcher, ReadsEucJpWhenCompiledForIt)
{
    // ファイル and ファ.ル in EUC-JP.
    const std::string fairu = "\xA5\xD5\xA5\xA1\xA5\xA4\xA5\xEB";
    PatternMatcher matcher("\xA5\xD5\xA5\xA1.\xA5\xEB", true, false, FileEncoding::EucJp);
    // Offsets are in bytes: four characters of two bytes each make 8.
    EXPECT_EQ(matcher.find(fairu, 0), (MatchSpan{0, 8}));
    EXPECT_FALSE(matcher.find("\xA5\xD5\xA5\xA1\xA5\xEB", 0));
}

// A run of 39 a's can be split among the nested repeats in 2^38 ways, and the b after it makes
// every one fail at $. The matcher has to give up with an error instead of trying them all.
TEST(PatternMatcher, PatternThatBacktracksWithoutEndEndsTheScanWithAnError)
{
    std::string file;
    for (int i = 0; i < 2000; ++i)
        file += std::string(39, 'a') + "b\r\n"; // 41 bytes with the line end
    const SearchRules rules{.regex = true};
    const PatternSearch search("(a+)+$", true, rules);
    MatchScanner scanner(search.matcher(), search.prefilter(), search.foldsPrefilter(), rules);
    try {
        hitsOf(scanner, file);
        FAIL() << "no error";
    } catch (const PatternWorkExceeded& exceeded) {
        // Lines count from 1, and the first line alone is expected to exhaust the limit.
        EXPECT_EQ(exceeded.lineNumber(), 1);
    }
}

TEST(PatternMatcher, InvalidPatternsSayWhatIsWrongAndWhere)
{
    struct Row {
        std::string pattern, message; // message as UTF-8
    };
    // Positions count from 1 and name where the fault shows: in b[z-a]c it is the a that closes
    // the range, character 5, and in x{3,2} the closing brace, character 6. Faults known only when
    // the pattern runs out are reported at the end instead.
    const Row rows[] = {
        {"a)b", "正規表現に誤りがあります（2 文字目）: 対応する ( のない ) があります"},
        {"(ab", "正規表現に誤りがあります（終わり）: ( が ) で閉じられていません"},
        {"x[ab", "正規表現に誤りがあります（終わり）: [ が ] で閉じられていません"},
        {"*a", "正規表現に誤りがあります（1 文字目）: 繰り返す対象がありません"},
        {"b[z-a]c", "正規表現に誤りがあります（5 文字目）: 文字の範囲の始めが終わりより後にあります"},
        {"x{3,2}", "正規表現に誤りがあります（6 文字目）: 繰り返しの回数の上限が下限より小さくなっています"},
        {"ab\\", "正規表現に誤りがあります（終わり）: \\ の後に文字がありません"},
        // Characters are counted, not bytes: ファ is two.
        {"\x83\x74\x83\x40)", "正規表現に誤りがあります（3 文字目）: 対応する ( のない ) があります"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pattern);
        try {
            PatternMatcher(row.pattern, true, false, FileEncoding::ShiftJis);
            // ADD_FAILURE lets the remaining rows run, where FAIL would leave the test.
            ADD_FAILURE() << "no error";
        } catch (const PatternError& error) {
            EXPECT_EQ(error.message(), programText(row.message));
        }
    }
}

TEST(PatternMatcher, RequiredLiteralIsARunEveryMatchHolds)
{
    struct Row {
        std::string pattern, literal;
    };
    // The longest run wins, and the first among equals: ab\wcd gives "ab". A character that may be
    // absent is left out, so colou?r gives "colo", while one repeated at least once stays but ends
    // the run, as in abc+d. Text inside a group is not used, and an alternation gives nothing.
    const Row rows[] = {
        {"quartz-l[a-z]+p", "quartz-l"},
        {"[0-9]{4}-[0-9]{2}", "-"},
        {"[0-9]+", ""},
        {"ab{0,2}cd", "cd"},
        {"abc{2,}d", "abc"},
        {"ab{x}", "ab"},
        {"^hello$", "hello"},
        {"colou?r", "colo"},
        {"ab*cdef", "cdef"},
        {"abc+d", "abc"},
        {"a\\.b", "a.b"},
        {"foo|bar", ""},
        {"(?i)abc", ""},
        {"x(abc)yz", "yz"},
        {"ab\\wcd", "ab"},
        {"\\x41BC", ""},
        {"[ab]cd[e]", "cd"},
        {"ab{2}c", "ab"},
        {"\x95\\\\x", "\x95\\"}, // 表 ends in a backslash byte, which escapes nothing
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pattern);
        EXPECT_EQ(requiredLiteral(row.pattern, FileEncoding::ShiftJis), row.literal);
    }
}

// The engine's library defines the POSIX regcomp and regexec too; a program
// of ours still calls the C library's (or the sanitizers', which pass the
// call on to the C library's), so that one regex_t never meets both.
TEST(PatternMatcher, ThePosixRegularExpressionsStayTheCLibrarys)
{
    PatternMatcher loaded("a", true, false, FileEncoding::Utf8); // the engine is in use
    // dladdr names the library that holds each function. The check is that it is not the engine's,
    // rather than that it is the C library's, so a sanitizer's wrapper passes too.
    for (void* function : {reinterpret_cast<void*>(&regcomp), reinterpret_cast<void*>(&regexec)}) {
        Dl_info info{};
        ASSERT_NE(dladdr(function, &info), 0);
        EXPECT_EQ(std::string(info.dli_fname).find("libonig"), std::string::npos) << info.dli_fname;
    }
    regex_t expression;
    // REG_NOSUB asks for a yes or no only, which is why regexec is given no match array.
    ASSERT_EQ(regcomp(&expression, "^a+b$", REG_EXTENDED | REG_NOSUB), 0);
    EXPECT_EQ(regexec(&expression, "aab", 0, nullptr, 0), 0);
    EXPECT_EQ(regexec(&expression, "abc", 0, nullptr, 0), REG_NOMATCH);
    regfree(&expression);
}

} // namespace
} // namespace merivand
