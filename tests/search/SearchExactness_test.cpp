#include "search/SearchRun.h"

#include "support/CodePageScope.h"
#include "support/EncodedText.h"
#include "support/SearchRunFixture.h"

#include "platform/CodePage.h"
#include "scan/PatternMatcher.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace merivand {
namespace {

using test::writeFile;

// One line, one search: whether the line is a hit.  `text` and `search`
// are bytes of the code page, or UTF-8 to encode into it when `japanese`.
struct Case {
    std::string text;
    std::string search;
    bool hit;
    SearchRules rules{.regex = true};
    bool caseSensitive = false;
};

// The search run over a file holding one line twice (with another line
// between), in a code page, on one thread or eight.
class SearchExactnessTest : public test::SearchRunFixture {
protected:
    SearchExactnessTest() { state.paths.installDir = ShortString(work() + "/"); }

    std::string run(const std::string& text, const std::string& search, const SearchRules& rules, bool caseSensitive,
        unsigned threads)
    {
        writeFile(doc("a.txt"), text + "\r\n+-+\r\n" + text + "\r\n");
        writeFile(doc("b.txt"), "=\r\n");
        fileList.reset();
        SearchRunInputs given = inputs(search, caseSensitive);
        given.threads = threads;
        given.rules = rules;
        given.typedBytes = search.size();
        EXPECT_EQ(runSearch(state, given), SearchRunResult::Completed);
        return data();
    }

    // Each case in `page` on one thread and on eight; `japanese` cases are
    // written in UTF-8 and encoded for the page.
    void expectCases(const std::vector<Case>& cases, CodePage page, bool japanese = false)
    {
        const test::CodePageScope scope(page);
        const FileEncoding encoding = page == CodePage::Utf8 ? FileEncoding::Utf8 : FileEncoding::ShiftJis;
        for (const Case& c : cases) {
            const std::string text = japanese ? test::encoded(c.text, encoding) : c.text;
            const std::string search = japanese ? test::encoded(c.search, encoding) : c.search;
            for (const unsigned threads : {1u, 8u}) {
                SCOPED_TRACE(::testing::PrintToString(c.text) + " " + ::testing::PrintToString(c.search) + " threads "
                    + std::to_string(threads) + " page " + std::to_string(static_cast<int>(page)));
                // A hit's record is the line's first 255 bytes (all of the
                // lines of the cases with WholeLine are shorter).
                const std::string record = text.substr(0, 255) + "\r\n";
                EXPECT_EQ(run(text, search, c.rules, c.caseSensitive, threads), c.hit ? record + record : std::string());
            }
        }
    }
};

// A byte that is part of no UTF-8 character is one character of its own
// for a pattern, as for a plain search: it swallows none of the bytes
// after it.
TEST_F(SearchExactnessTest, AnInvalidUtf8ByteIsOneCharacterForAPattern)
{
    expectCases(
        {
            {"\xE3" "ab", "a|b", true},
            {"\xE3" "ab", "a", true},
            {"\xDA" "f", "[f]", true},
            {"d\xE9j\xE0 vu", "j|x", true},
            {"d\xE9j\xE0 vu", "^d.j.\\svu$", true},
            {"\xE3\x81" "b", "^..b$", true},        // a sequence cut short: two bytes, two characters
            {"\xE3\x81\x82" "b", "^..b$", false},   // あ is one
            {"\xE3\x81\x82" "b", "^\\W?.b$", true}, // it stays one character
            {"\xFF" "ab", "\\bab", true},
            {"\xF0\x9F" "x", "[^x]{2}x", true},
        },
        CodePage::Utf8);
}

// The bytes a pattern's prefilter looks for first are bytes every match
// holds: a repetition of a repetition may take them zero times.
TEST_F(SearchExactnessTest, ThePrefilterKeepsEveryLineThePatternMatches)
{
    const std::vector<Case> cases = {
        {"ac", "ab+*c", true},
        {"ac", "(?:ab+*c)", true},
        {"ac", "ab{1}*c", true},
        {"xb", "a{1}{0}b", true},
        {"ac", "ab?+c", true},
        {"ac", "ab{1,}?c", false}, // lazy, but at least one b
        {"abbc", "ab+*c", true},
        {"abc", "xa{2}{0}bc", false},
    };
    expectCases(cases, CodePage::Utf8);
    expectCases(cases, CodePage::ShiftJis);
}

// Whole word next to a byte that makes no character: the byte is no word
// character, for a plain string as for a pattern (as with grep -w).
TEST_F(SearchExactnessTest, WholeWordNextToAnInvalidByteIsOneRuleForPlainAndPattern)
{
    const SearchRules plain{.wholeWord = true};
    const SearchRules pattern{.regex = true, .wholeWord = true};
    expectCases(
        {
            {"\xFF" "ab", "ab", true, plain},
            {"\xFF" "ab", "ab", true, pattern},
            {"ab\xE3\x81", "ab", true, plain},
            {"ab\xE3\x81", "ab", true, pattern},
            {"\xE3" "ab", "a.", true, pattern},
        },
        CodePage::Utf8);
    // Without WholeLine the line is its first 255 bytes: a word ends there.
    const std::string cut = std::string(248, 'a') + " struct" + "ure";
    expectCases(
        {
            {cut, "struct", true, plain},
            {cut, "struct", true, pattern},
            {cut, "struct", false, {.wholeLine = true, .wholeWord = true}},
            {cut, "struct", false, {.wholeLine = true, .regex = true, .wholeWord = true}},
        },
        CodePage::Utf8);
    expectCases(
        {
            {"\xFD" "ab", "ab", true, plain},
            {"\xFD" "ab", "ab", true, pattern},
            {"ab\x80", "ab", true, plain},
            {"ab\x80", "ab", true, pattern},
        },
        CodePage::ShiftJis);
}

// Letter case is ignored for ASCII letters only, with the case box and
// with an inline (?i) alike.
TEST_F(SearchExactnessTest, InlineCaseOptionsFoldAsciiLettersOnly)
{
    const SearchRules regex{.regex = true};
    expectCases(
        {
            {"\xC3\x89", "(?i)\xC3\xA9", false, regex, true}, // É, é
            {"\xC3\x9F", "(?i)ss", false, regex, true},       // ß
            {"\xE2\x84\xAA", "(?i)k", false, regex, true},    // the Kelvin sign
            {"\xE2\x84\xAA", "(?i:[a-z])", false, regex, true},
            {"K", "(?i)k", true, regex, true},
            {"K", "(?i:k)", true, regex, true},
            {"K", "k", false, regex, true},
            {"\xC3\x89", "\xC3\xA9", false, regex, false},
            {"\xE2\x84\xAA", "k", false, regex, false},
            {"K", "k", true, regex, false},
        },
        CodePage::Utf8);
}

// \w, \d, \s, \b and the POSIX classes are ASCII, as letter case is; named
// groups are groups.
TEST_F(SearchExactnessTest, ClassesAreAsciiAndNamedGroupsAreAccepted)
{
    expectCases(
        {
            {"\xE0\xB9\x91", "\\d", false}, // a Thai digit
            {"7", "\\d", true},
            {"a\xC2\xA0" "b", "a\\sb", false}, // NBSP
            {"a b", "a\\sb", true},
            {"\xC3\xA9", "\\w", false},
            {"\xC3\xA9", "[[:alpha:]]", false},
            {"\xC3\xA9", "\\p{Alpha}", false},
            {"caf\xC3\xA9", "\\bcaf\\b", true},
            {"xx", "(?<n>x)\\k<n>", true},
            {"xy", "(?<n>x)\\k<n>", false},
        },
        CodePage::Utf8);
}

// A word is a run of one kind of character: ASCII letters and digits,
// kanji, hiragana, katakana with ー, full-width letters and digits.
TEST_F(SearchExactnessTest, WholeWordInJapaneseTextIsARunOfOneKind)
{
    const SearchRules plain{.wholeWord = true};
    const SearchRules pattern{.regex = true, .wholeWord = true};
    std::vector<Case> cases;
    for (const SearchRules& rules : {plain, pattern}) {
        const std::vector<Case> kinds = {
            {"カーソルを動かす", "カーソル", true, rules},
            {"カーソルを動かす", "カー", false, rules},
            {"カーソルを動かす", "動", true, rules},
            {"カーソルを動かす", "動か", false, rules},
            {"カーソルを動かす", "を", true, rules},
            {"漢字cat。", "cat", true, rules},
            {"漢字cat。", "漢", false, rules},
            {"ＡＢＣ１２３", "ＡＢＣ", false, rules},
            {"ＡＢＣ１２３ です", "ＡＢＣ１２３", true, rules},
            {"ｶｰｿﾙを", "ｶｰｿﾙ", true, rules},
            {"「カーソル」", "カーソル", true, rules},
            {"a-x", "-x", false, rules}, // as with grep -w
        };
        cases.insert(cases.end(), kinds.begin(), kinds.end());
    }
    expectCases(cases, CodePage::Utf8, true);
    expectCases(cases, CodePage::ShiftJis, true);
}

bool isKatakana(char32_t c)
{
    return (c >= 0x30A1 && c <= 0x30FA) || (c >= 0x30FC && c <= 0x30FF);
}

// The code point of the UTF-8 character that begins at `at` of `text`.
char32_t codePointAt(const std::string& text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[i])); };
    if (byte(at) < 0x80)
        return byte(at);
    if (byte(at) < 0xE0)
        return (byte(at) & 0x1F) << 6 | (byte(at + 1) & 0x3F);
    return (byte(at) & 0x0F) << 12 | (byte(at + 1) & 0x3F) << 6 | (byte(at + 2) & 0x3F);
}

// The lines of `text` in which `word` (katakana) stands with no katakana
// right before it or right after it.
std::size_t linesWithKatakanaWord(const std::string& text, const std::string& word)
{
    std::size_t lines = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        for (std::size_t at = line.find(word); at != std::string::npos; at = line.find(word, at + 1)) {
            std::size_t before = at;
            while (before > 0 && (static_cast<unsigned char>(line[before - 1]) & 0xC0) == 0x80)
                --before;
            const bool wordBefore = at > 0 && isKatakana(codePointAt(line, before - 1));
            const bool wordAfter = at + word.size() < line.size() && isKatakana(codePointAt(line, at + word.size()));
            if (!wordBefore && !wordAfter) {
                ++lines;
                break;
            }
        }
        start = end + 1;
    }
    return lines;
}

// Vim's Japanese tutor: カーソル is a word wherever no katakana goes on
// from it (カーソルを, カーソルが; not カーソルキー), where every character
// that is not ASCII was a word character once.
TEST_F(SearchExactnessTest, WholeWordFindsKatakanaWordsInVimsTutor)
{
    const std::string tutor = test::readFile("/usr/share/vim/vim90/tutor/tutor.ja.utf-8");
    if (tutor.empty())
        GTEST_SKIP() << "vim-runtime's tutor is not installed";
    const test::CodePageScope scope(CodePage::Utf8);
    writeFile(doc("tutor.txt"), tutor);
    std::vector<std::size_t> counts;
    for (const SearchRules& rules : {SearchRules{.anyLineEnd = true}, SearchRules{.anyLineEnd = true, .wholeWord = true},
             SearchRules{.anyLineEnd = true, .regex = true, .wholeWord = true}}) {
        fileList.reset();
        SearchRunInputs given = inputs("カーソル");
        given.rules = rules;
        ASSERT_EQ(runSearch(state, given), SearchRunResult::Completed);
        counts.push_back(test::linesOf(data()).size());
    }
    const std::size_t expected = linesWithKatakanaWord(tutor, "カーソル");
    EXPECT_GT(counts[0], 50u);
    EXPECT_GT(expected, counts[0] / 2);
    EXPECT_EQ(counts[1], expected);
    EXPECT_EQ(counts[2], expected);
}

// A file in ISO-2022-JP is searched as one in EUC-JP: the tutor as iconv
// writes it gives the hits of the tutor in UTF-8, on the same lines, in
// either code page.
TEST_F(SearchExactnessTest, AFileInIso2022JpIsSearchedLikeEucJp)
{
    const std::string tutor = test::readFile("/usr/share/vim/vim90/tutor/tutor.ja.utf-8");
    if (tutor.empty())
        GTEST_SKIP() << "vim-runtime's tutor is not installed";
    const std::string jis = dir.file("tutor.jis");
    const std::string command = "iconv -c -f UTF-8 -t ISO-2022-JP /usr/share/vim/vim90/tutor/tutor.ja.utf-8 > " + jis;
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const CodePage page : {CodePage::Utf8, CodePage::ShiftJis}) {
        const test::CodePageScope scope(page);
        const FileEncoding program = page == CodePage::Utf8 ? FileEncoding::Utf8 : FileEncoding::ShiftJis;
        std::vector<std::string> hitLines;
        for (const std::string& text : {tutor, test::readFile(jis)}) {
            writeFile(doc("tutor.txt"), text);
            fileList.reset();
            SearchRunInputs given = inputs(test::encoded("カーソル", program));
            given.rules = {.anyLineEnd = true, .detectEncoding = true};
            ASSERT_EQ(runSearch(state, given), SearchRunResult::Completed);
            hitLines.push_back(joint());
            if (text != tutor) {
                EXPECT_NE(data().find(test::encoded("カーソル", program)), std::string::npos);
            }
        }
        EXPECT_GT(test::linesOf(hitLines[0]).size(), 50u);
        EXPECT_EQ(hitLines[1], hitLines[0]);
    }
}

// A counted repetition steps through a character for each count before
// the engine can go back: such a try counts for as many steps, so a line
// that takes too many ends the run with the error in a moment, and a
// pattern whose counts multiply past what a line may take is refused.
TEST_F(SearchExactnessTest, CountedRepetitionsStayWithinTheStepBound)
{
    const test::CodePageScope scope(CodePage::Utf8);
    // On lines of 255 bytes a{100000} cannot match, and says so.
    EXPECT_EQ(run(std::string(300, 'a'), "a{100000}", {.regex = true}, false, 1), "");
    EXPECT_EQ(run(std::string(300, 'a'), "a{255}", {.regex = true}, false, 1), std::string(255, 'a') + "\r\n" + std::string(255, 'a') + "\r\n");
    for (const unsigned threads : {1u, 8u}) {
        SCOPED_TRACE(threads);
        writeFile(doc("a.txt"), "a\r\n" + std::string(99'999, 'a') + "\r\n");
        fileList.reset();
        SearchRunInputs given = inputs("a{100000}");
        given.threads = threads;
        given.rules = {.wholeLine = true, .regex = true};
        EXPECT_THROW(runSearch(state, given), PatternWorkExceeded);
        state.dataFile.close();
        state.jointFile.close();
    }
    for (const std::string pattern : {"((a{999}){999}){999}", "(?:a{1000}){1001}"}) {
        SCOPED_TRACE(pattern);
        writeFile(state.paths.dataFile.bytes(), "old\r\n");
        try {
            run("a", pattern, {.regex = true}, false, 1);
            ADD_FAILURE() << "no error";
        } catch (const PatternError& error) {
            EXPECT_NE(error.message().find(programText("繰り返しの回数が大きすぎます")), std::string::npos);
        }
        EXPECT_EQ(data(), "old\r\n");
    }
}

// A run ended by the step bound keeps the hits of the lines before the one
// that took too long, whatever the number of threads.
TEST_F(SearchExactnessTest, ARunEndedByTheStepBoundWritesTheSameOnAnyNumberOfThreads)
{
    writeFile(doc("a.txt"), "aa\r\naa\r\naa\r\n" + std::string(40, 'a') + "!\r\naa\r\n");
    for (const unsigned threads : {1u, 2u, 8u}) {
        SCOPED_TRACE(threads);
        fileList.reset();
        SearchRunInputs given = inputs("(a|aa)+$");
        given.threads = threads;
        given.rules = {.regex = true};
        EXPECT_THROW(runSearch(state, given), PatternWorkExceeded);
        state.dataFile.close();
        state.jointFile.close();
        EXPECT_EQ(data(), "aa\r\naa\r\naa\r\n");
        EXPECT_EQ(joint(), doc("a.txt") + ",1\r\n" + doc("a.txt") + ",2\r\n" + doc("a.txt") + ",3\r\n");
    }
}

// Every error of a pattern is told in Japanese, with where it lies.
TEST_F(SearchExactnessTest, PatternErrorsAreToldInJapaneseWithTheirPlace)
{
    const test::CodePageScope scope(CodePage::Utf8);
    const struct {
        std::string pattern, message;
    } cases[] = {
        {"(?<n>x)\\k<m>", "正規表現に誤りがあります（12 文字目）: グループ名 <m> がありません"},
        {"(?<n>x)(?<n>y)\\g<n>", "正規表現に誤りがあります（19 文字目）: 二度使われたグループ名 <n> は呼び出せません"},
        {"[[:alfa:]]", "正規表現に誤りがあります（9 文字目）: [: :] の中の名前が正しくありません"},
        {"\\p{Kanjii}", "正規表現に誤りがあります（10 文字目）: 文字の種類 <Kanjii> はありません"},
        {"(?<1x>a)", "正規表現に誤りがあります（6 文字目）: グループ名 <1x> は使えません"},
        {"(?<=a|bc(?=d))", "正規表現に誤りがあります（14 文字目）: 後読みの中に使えないものがあります"},
        {"(?Q)", "正規表現に誤りがあります（3 文字目）: (? の後が正しくありません"},
        {"あ(", "正規表現に誤りがあります（終わり）: ( が ) で閉じられていません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        try {
            run("x", c.pattern, {.regex = true}, false, 1);
            ADD_FAILURE() << "no error";
        } catch (const PatternError& error) {
            EXPECT_EQ(error.message(), c.message);
        }
    }
}

// A pattern longer than 255 bytes is refused whole, before any work file
// is touched; a plain string is cut as ever.
TEST_F(SearchExactnessTest, APatternLongerThan255BytesIsRefused)
{
    std::string alternation = "x";
    for (int i = 0; alternation.size() < 10'000; ++i)
        alternation += "|word" + std::to_string(i);
    writeFile(doc("a.txt"), "word1999\r\n");
    writeFile(state.paths.dataFile.bytes(), "old\r\n");
    SearchRunInputs given = inputs(alternation);
    given.rules = {.regex = true};
    given.typedBytes = alternation.size();
    try {
        runSearch(state, given);
        FAIL() << "no error";
    } catch (const PatternError& error) {
        EXPECT_EQ(error.message(), programText("正規表現が長すぎます（") + std::to_string(alternation.size())
                + programText(" バイト、255 バイトまで）"));
    }
    EXPECT_EQ(data(), "old\r\n");
    EXPECT_TRUE(state.dataFile.path().empty());
    const std::string longest(255, 'y');
    SearchRunInputs fits = inputs(longest);
    fits.rules = {.regex = true};
    fits.typedBytes = longest.size();
    EXPECT_EQ(runSearch(state, fits), SearchRunResult::Completed);
}

// With DetectEncoding a line is searched, and its piece cut, in the bytes
// of the program's code page, which the work files hold: the same line
// saved in any encoding gives the same hits and the same records.
TEST_F(SearchExactnessTest, ALongLineIsCutInTheProgramsCodePageWhateverTheFilesEncoding)
{
    std::string a100;
    for (int i = 0; i < 100; ++i)
        a100 += "あ";
    const std::string a200x = a100 + a100 + "x", a100ya100 = a100 + "y" + a100;
    // The record in UTF-8 (its first `characters` characters), or none.
    struct {
        CodePage page;
        std::string line, search;
        std::size_t characters;
    } cases[] = {
        {CodePage::Utf8, a200x, "あ", 85},       // 255 bytes of UTF-8
        {CodePage::ShiftJis, a100, "あ", 100},   // 200 bytes of Shift JIS: the line fits
        {CodePage::ShiftJis, a100ya100, "y", 128}, // y at byte 200 of 255
        {CodePage::Utf8, a100ya100, "y", 0},     // y at byte 300
        {CodePage::ShiftJis, a200x, "x", 0},     // x at byte 400
    };
    for (const auto& c : cases) {
        const test::CodePageScope scope(c.page);
        const FileEncoding program = c.page == CodePage::Utf8 ? FileEncoding::Utf8 : FileEncoding::ShiftJis;
        std::string expected;
        for (std::size_t n = 0, at = 0; n < c.characters; ++n)
            at += std::string_view(c.line).substr(at, 1) == "y" ? 1 : 3, expected = c.line.substr(0, at);
        for (const auto& [encoding, threads] : {std::pair{FileEncoding::ShiftJis, 1u}, std::pair{FileEncoding::Utf8, 8u},
                 std::pair{FileEncoding::EucJp, 1u}, std::pair{FileEncoding::Utf16Le, 8u}}) {
            SCOPED_TRACE(c.search + " page " + std::to_string(static_cast<int>(c.page)) + " encoding "
                + std::to_string(static_cast<int>(encoding)));
            writeFile(doc("a.txt"), test::encoded(c.line + "\r\n", encoding));
            writeFile(doc("b.txt"), "=\r\n");
            fileList.reset();
            SearchRunInputs given = inputs(test::encoded(c.search, program));
            given.threads = threads;
            given.rules = {.detectEncoding = true};
            ASSERT_EQ(runSearch(state, given), SearchRunResult::Completed);
            EXPECT_EQ(data(), c.characters == 0 ? "" : test::encoded(expected, program) + "\r\n");
        }
    }
}

} // namespace
} // namespace merivand
