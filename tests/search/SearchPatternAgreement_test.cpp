#include "search/SearchRun.h"

#include "support/CodePageScope.h"
#include "support/SearchRunFixture.h"

#include "platform/CodePage.h"
#include "scan/HitSpans.h"
#include "scan/LiteralSet.h"
#include "scan/PatternMatcher.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace merivand {
namespace {

using test::writeFile;

// The pieces random lines and search strings are made of in one code page:
// characters, and bytes that make none.
struct Alphabet {
    CodePage page;
    std::vector<std::string> characters;
    std::vector<std::string> noCharacters;
};

const Alphabet kUtf8{CodePage::Utf8,
    {"a", "b", "c", "x", "A", " ", "-", "_", ".", "+", "\xE3\x81\x82", "\xE3\x82\xA2", "\xC3\xA9", "\xE6\xBC\xA2"},
    {"\xE3", "\xFF", "\x80", "\xC3", "\xE3\x81", "\xF0\x9F\x98", "\xED\xA0\x80", "\xC0\xAF"}};
const Alphabet kShiftJis{CodePage::ShiftJis,
    {"a", "b", "c", "x", "A", " ", "-", "_", ".", "+", "\x82\xA0", "\x83\x41", "\x95\x5C", "\xB1", "\x81\x5B"},
    {"\x80", "\xA0", "\xFD", "\xFF", "\x81 ", "\x9F" "a"}};

// The search run over one file of random lines, holding bytes that make no
// character, in both code pages: a pattern finds the lines a plain search
// finds for the same literal, and the lines the engine alone finds in
// each line, with the prefilter and without.
class SearchPatternAgreementTest : public test::SearchRunFixture {
protected:
    SearchPatternAgreementTest() { state.paths.installDir = ShortString(work() + "/"); }

    std::string pick(const std::vector<std::string>& from) { return from[random_() % from.size()]; }

    void makeLines(const Alphabet& alphabet)
    {
        lines_.clear();
        std::string file;
        for (int i = 0; i < 400; ++i) {
            std::string line;
            const std::size_t pieces = random_() % 16;
            for (std::size_t k = 0; k < pieces; ++k)
                line += random_() % 5 == 0 ? pick(alphabet.noCharacters) : pick(alphabet.characters);
            if (alphabet.page == CodePage::ShiftJis && random_() % 10 == 0)
                line += "\x88"; // a lead byte at the end of the line
            lines_.push_back(line);
            file += line + "\r\n";
        }
        writeFile(doc("lines.txt"), file);
    }

    std::string literal(const Alphabet& alphabet)
    {
        std::string text;
        for (std::size_t n = 1 + random_() % 3; n > 0; --n)
            text += pick(alphabet.characters);
        return text;
    }

    // The literal as a pattern: its ASCII punctuation escaped.
    static std::string escaped(const std::string& literal, CodePage page)
    {
        std::string pattern;
        for (std::size_t i = 0; i < literal.size(); ++i) {
            const auto byte = static_cast<unsigned char>(literal[i]);
            if (page == CodePage::ShiftJis && ((byte >= 0x81 && byte <= 0x9F) || byte >= 0xE0)) {
                pattern += literal.substr(i, 2);
                ++i;
                continue;
            }
            if (std::string_view(".+*?()[]{}|^$\\").find(literal[i]) != std::string_view::npos)
                pattern += '\\';
            pattern += literal[i];
        }
        return pattern;
    }

    // A random pattern of literal characters, classes, groups and
    // repetitions, repetitions of repetitions among them.
    std::string pattern(const Alphabet& alphabet)
    {
        static const std::vector<std::string> atoms = {".", "[ab]", "[^a]", "\\w", "\\W", "(?:a|b)", "(a|x)", "\\b"};
        static const std::vector<std::string> repeats = {"", "", "", "", "*", "+", "?", "{0}", "{1}", "{0,2}", "{2}",
            "+*", "{1}*", "{1}{0}", "?+", "*?", "+?", "{1,}?", "++", "{2}?"};
        std::string text;
        for (std::size_t n = 1 + random_() % 4; n > 0; --n) {
            const std::string atom = random_() % 3 == 0 ? pick(atoms) : escaped(pick(alphabet.characters), alphabet.page);
            text += atom + (atom == "\\b" ? "" : pick(repeats));
        }
        return text;
    }

    // A random pattern whose literals are alternatives: (ab|c)x.*y, ab|cd,
    // with groups, small classes and repetitions around them.
    std::string alternation(const Alphabet& alphabet)
    {
        static const std::vector<std::string> around = {"", "", ".*", "[ab]", "[a-c]", "\\w", "x?", "(a|b)", "\\b"};
        static const std::vector<std::string> repeats = {"", "", "", "+", "?", "*", "{2}", "{0,1}", "+?"};
        auto word = [&] { return escaped(literal(alphabet) + pick(alphabet.characters), alphabet.page); };
        std::string text = "(" + word() + "|" + word() + ")" + pick(repeats);
        for (std::size_t n = random_() % 3; n > 0; --n)
            text += random_() % 3 == 0 ? "|" + word() : pick(around) + word() + pick(repeats);
        return random_() % 4 == 0 ? word() + "|" + text : text;
    }

    // JointFile after a run, or nothing when the pattern was refused.
    std::optional<std::string> hitLines(const std::string& search, const SearchRules& rules, bool caseSensitive)
    {
        fileList.reset();
        SearchRunInputs given = inputs(search, caseSensitive);
        given.rules = rules;
        try {
            EXPECT_EQ(runSearch(state, given), SearchRunResult::Completed);
        } catch (const PatternError&) {
            return std::nullopt;
        }
        return joint();
    }

    // JointFile as the engine alone makes it, line by line.
    std::string engineLines(const std::string& pattern, bool caseSensitive, bool wholeWord, CodePage page)
    {
        const PatternMatcher matcher(
            pattern, caseSensitive, wholeWord, page == CodePage::Utf8 ? FileEncoding::Utf8 : FileEncoding::ShiftJis);
        std::string expected;
        for (std::size_t i = 0; i < lines_.size(); ++i)
            if (matcher.find(lines_[i], 0))
                expected += doc("lines.txt") + "," + std::to_string(i + 1) + "\r\n";
        return expected;
    }

    // The first line where two JointFiles differ, shown with its bytes.
    std::string firstDifference(const std::string& a, const std::string& b) const
    {
        const std::string prefix = doc("lines.txt") + ",";
        std::vector<bool> inA(lines_.size() + 1), inB(lines_.size() + 1);
        for (auto [text, in] : {std::pair{&a, &inA}, std::pair{&b, &inB}})
            for (std::size_t at = text->find(prefix); at != std::string::npos; at = text->find(prefix, at + 1))
                (*in)[std::stoul(text->substr(at + prefix.size()))] = true;
        for (std::size_t i = 1; i <= lines_.size(); ++i)
            if (inA[i] != inB[i])
                return "line " + std::to_string(i) + " " + ::testing::PrintToString(lines_[i - 1]) + (inA[i] ? " only in the first" : " only in the second");
        return "none";
    }

    // The lines the run finds with `search` (a pattern) are those it finds
    // with (?:search), which has no prefilter, and those the engine alone
    // finds.  False when the pattern is refused, which compares nothing.
    bool expectTheEngineAloneAgrees(const std::string& search, bool caseSensitive, bool wholeWord, CodePage page)
    {
        const SearchRules rules{.regex = true, .wholeWord = wholeWord};
        const std::optional<std::string> found = hitLines(search, rules, caseSensitive);
        if (!found)
            return false;
        const std::optional<std::string> unfiltered = hitLines("(?:" + search + ")", rules, caseSensitive);
        EXPECT_TRUE(unfiltered);
        if (!unfiltered)
            return true;
        EXPECT_TRUE(*unfiltered == *found) << "prefilter: " << firstDifference(*found, *unfiltered);
        const std::string engine = engineLines(search, caseSensitive, wholeWord, page);
        EXPECT_TRUE(engine == *found) << "engine alone: " << firstDifference(*found, engine);
        return true;
    }

    std::mt19937 random_{20270104};
    std::vector<std::string> lines_;
};

TEST_F(SearchPatternAgreementTest, APatternOfALiteralFindsTheLinesAPlainSearchFinds)
{
    for (const Alphabet* alphabet : {&kUtf8, &kShiftJis}) {
        const test::CodePageScope scope(alphabet->page);
        makeLines(*alphabet);
        for (int round = 0; round < 60; ++round) {
            const std::string search = literal(*alphabet);
            const bool caseSensitive = round % 2 == 0;
            const bool wholeWord = round % 3 == 0;
            SCOPED_TRACE(::testing::PrintToString(search) + (caseSensitive ? " case" : "") + (wholeWord ? " word" : ""));
            // In Shift JIS a plain search finds bytes inside characters but
            // under WholeCharacters.
            const SearchRules plain{.wholeCharacters = alphabet->page == CodePage::ShiftJis || round % 4 == 1,
                .wholeWord = wholeWord};
            const std::optional<std::string> expected = hitLines(search, plain, caseSensitive);
            ASSERT_TRUE(expected);
            const std::optional<std::string> found
                = hitLines(escaped(search, alphabet->page), {.regex = true, .wholeWord = wholeWord}, caseSensitive);
            ASSERT_TRUE(found);
            EXPECT_TRUE(*found == *expected) << "pattern and plain differ at " << firstDifference(*found, *expected);
        }
    }
}

// The prefilter of a set of runs (any of fox, cat) removes no line the
// engine finds.
TEST_F(SearchPatternAgreementTest, AnAlternationFindsTheLinesTheEngineAloneFinds)
{
    for (const Alphabet* alphabet : {&kUtf8, &kShiftJis}) {
        const test::CodePageScope scope(alphabet->page);
        makeLines(*alphabet);
        std::size_t compared = 0;
        std::size_t withSet = 0;
        for (int round = 0; round < 150; ++round) {
            const std::string search = alternation(*alphabet);
            const bool caseSensitive = round % 2 == 0;
            const bool wholeWord = round % 5 == 0;
            SCOPED_TRACE(::testing::PrintToString(search) + (caseSensitive ? " case" : "") + (wholeWord ? " word" : ""));
            if (!expectTheEngineAloneAgrees(search, caseSensitive, wholeWord, alphabet->page))
                continue;
            ++compared;
            const FileEncoding encoding = alphabet->page == CodePage::Utf8 ? FileEncoding::Utf8 : FileEncoding::ShiftJis;
            withSet += requiredLiteralSet(search, encoding).size() > 1 ? 1 : 0;
        }
        EXPECT_GT(compared, 100u);
        EXPECT_GT(withSet, 60u); // many of them have the prefilter of a set
    }
}

TEST_F(SearchPatternAgreementTest, APatternFindsTheLinesTheEngineAloneFinds)
{
    for (const Alphabet* alphabet : {&kUtf8, &kShiftJis}) {
        const test::CodePageScope scope(alphabet->page);
        makeLines(*alphabet);
        std::size_t compared = 0;
        for (int round = 0; round < 150; ++round) {
            const std::string search = pattern(*alphabet);
            const bool caseSensitive = round % 2 == 0;
            const bool wholeWord = round % 5 == 0;
            SCOPED_TRACE(::testing::PrintToString(search) + (caseSensitive ? " case" : "") + (wholeWord ? " word" : ""));
            if (!expectTheEngineAloneAgrees(search, caseSensitive, wholeWord, alphabet->page))
                continue;
            ++compared;
        }
        EXPECT_GT(compared, 100u);
    }
}

// Lines around a word, in one code page, and whether the word stands in
// each as a whole word.
struct WordRow {
    std::string line, word;
    bool whole;
};

// Signs that are no letters end a word: NO-BREAK SPACE and the rest of
// Latin-1's signs, the ideographic space, Japanese punctuation; a letter of
// another kind ends it too, one of its own kind does not.
const std::vector<WordRow> kUtf8Words = {
    {"a\u00A0copyright\u00A0b", "copyright", true},
    {"\u3000copyright\u3000", "copyright", true},
    {"\u00A9copyright\u00B7", "copyright", true},      // ©copyright·
    {"\u00ABcopyright\u00BB", "copyright", true},      // «copyright»
    {"\u00BFcopyright\u00A1\u00AD", "copyright", true}, // ¿copyright¡ and a soft hyphen
    {"\u00B0copyright\u00D7\u00F7", "copyright", true}, // °copyright×÷
    {"\u00E9copyright", "copyright", false},            // écopyright
    {"copyright\u00DF", "copyright", false},            // copyrightß
    {"\u732Bcopyright", "copyright", true},             // 猫copyright
    {"xcopyright\u00A0", "copyright", false},
    {"\u00A0copyrights", "copyright", false},
    {"\u300C\u30AB\u30FC\u30BD\u30EB\u300D", "\u30AB\u30FC\u30BD\u30EB", true}, // 「カーソル」
    {"\u3000\u30AB\u30FC\u30BD\u30EB\u3001", "\u30AB\u30FC\u30BD\u30EB", true}, // カーソル、
    {"\u30AB\u30FC\u30BD\u30EB\u3092\u52D5\u304B\u3059", "\u30AB\u30FC\u30BD\u30EB", true}, // カーソルを動かす
    {"\u00A0\u30AB\u30FC\u30BD\u30EB\u30C8", "\u30AB\u30FC\u30BD\u30EB", false}, // カーソルト
};
const std::vector<WordRow> kShiftJisWords = {
    {"\x81\x41" "copyright\x81\x42", "copyright", true}, // 、copyright。
    {"\x81\x75" "copyright\x81\x76", "copyright", true}, // 「copyright」
    {"\x81\x40" "copyright\x81\x40", "copyright", true}, // full-width spaces
    {"\x81\x45" "copyright\x81\x63", "copyright", true}, // ・copyright…
    {"\x82\x60" "copyright", "copyright", true},          // Ａ, a full-width letter
    {"\xA1" "copyright\xA4", "copyright", true},           // half-width 。 and 、
    {"xcopyright\x81\x42", "copyright", false},
    {"\x81\x41" "copyright_", "copyright", false},
    {"\x81\x75\x83\x4A\x81\x5B\x83\x5C\x83\x8B\x81\x76", "\x83\x4A\x81\x5B\x83\x5C\x83\x8B", true},
    {"\x81\x40\x83\x4A\x81\x5B\x83\x5C\x83\x8B\x82\xF0", "\x83\x4A\x81\x5B\x83\x5C\x83\x8B", true},
    {"\x81\x41\x83\x4A\x81\x5B\x83\x5C\x83\x8B\x83\x67", "\x83\x4A\x81\x5B\x83\x5C\x83\x8B", false},
};

TEST_F(SearchPatternAgreementTest, AWordAmongSignsIsWholeAlikeForAPlainSearchAndAPattern)
{
    for (const auto& [page, rows] : {std::pair{CodePage::Utf8, &kUtf8Words}, std::pair{CodePage::ShiftJis, &kShiftJisWords}}) {
        const test::CodePageScope scope(page);
        lines_.clear();
        std::string file;
        for (const WordRow& row : *rows) {
            lines_.push_back(row.line);
            file += row.line + "\r\n";
        }
        writeFile(doc("lines.txt"), file);
        for (const std::string& word : {rows->front().word, rows->back().word}) {
            std::string expected;
            for (std::size_t i = 0; i < rows->size(); ++i)
                if ((*rows)[i].word == word && (*rows)[i].whole)
                    expected += doc("lines.txt") + "," + std::to_string(i + 1) + "\r\n";
            for (const bool wholeLine : {false, true}) {
                SCOPED_TRACE(::testing::PrintToString(word) + (wholeLine ? " whole lines" : ""));
                const bool utf8 = page == CodePage::Utf8;
                const SearchRules plain{.wholeLine = wholeLine, .wholeCharacters = true, .encoding = utf8 ? Encoding::utf8() : Encoding::shiftJis(), .wholeWord = true};
                const SearchRules pattern{.wholeLine = wholeLine, .encoding = utf8 ? Encoding::utf8() : Encoding::shiftJis(), .regex = true, .wholeWord = true};
                const std::optional<std::string> plainLines = hitLines(word, plain, true);
                const std::optional<std::string> patternLines = hitLines(escaped(word, page), pattern, true);
                ASSERT_TRUE(plainLines && patternLines);
                EXPECT_TRUE(*plainLines == expected) << "plain: " << firstDifference(*plainLines, expected);
                EXPECT_TRUE(*patternLines == expected) << "pattern: " << firstDifference(*patternLines, expected);
                // The confirm step on a line at hand (the marks, the hits
                // of whole lines), folding widths and not.
                SearchRules folded = plain;
                folded.foldWidth = true;
                HitSpans plainSpans(word, true, plain), foldedSpans(word, true, folded),
                    patternSpans(escaped(word, page), true, pattern);
                for (const WordRow& row : *rows) {
                    if (row.word != word)
                        continue;
                    SCOPED_TRACE(::testing::PrintToString(row.line));
                    EXPECT_EQ(!plainSpans.in(row.line).empty(), row.whole) << "plain";
                    EXPECT_EQ(!foldedSpans.in(row.line).empty(), row.whole) << "folded";
                    EXPECT_EQ(!patternSpans.in(row.line).empty(), row.whole) << "pattern";
                }
            }
        }
    }
}

} // namespace
} // namespace merivand
