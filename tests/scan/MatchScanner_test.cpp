/*
 * Compares MatchScanner, which works in blocks and uses a prefilter, with a simple model of the
 * same rules. linesOf cuts the file into lines, reference asks the matcher about each line on its
 * own, and shownLine works out which part of the line a hit shows. Both sides are given the same
 * matcher, so the tests check line cutting, candidates, limits and shown text rather than the
 * matching itself. Random files cover regular expressions and plain strings; the remaining tests
 * fix scanner reuse, long lines and the 0x1A end by hand-made files.
 */
#include "scan/MatchScanner.h"

#include "ScanHits.h"

#include "scan/LiteralMatcher.h"
#include "scan/PatternSearch.h"
#include "scan/WholeWord.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace merivand {
namespace {

using test::Hit;
using test::Hits;
using test::hitsOf;

// Matcher, prefilter and its folding come from the one PatternSearch, so they belong together. The
// scanner is new on each call and carries nothing from file to file.
Hits scanned(const std::string& file, const PatternSearch& pattern, const SearchRules& rules, std::size_t blockSize)
{
    MatchScanner scanner(pattern.matcher(), pattern.prefilter(), pattern.foldsPrefilter(), rules, blockSize);
    return hitsOf(scanner, file);
}

// The rules written down the simple way: the file cut into lines, each
// line's searched part handed to the matcher on its own.
std::vector<std::string> linesOf(const std::string& file, bool anyLineEnd)
{
    // Without a 0x1A, find gives npos and substr keeps the whole file.
    const std::string text = file.substr(0, file.find('\x1A'));
    std::vector<std::string> lines;
    std::size_t i = 0;
    // The loop ends once i reaches the end, so a line end at the very end adds no empty line:
    // "a\r" gives one line, while "a\r\rb" gives three, the second empty.
    while (i < text.size()) {
        std::size_t j = i;
        while (j < text.size() && text[j] != '\r' && !(anyLineEnd && text[j] == '\n'))
            ++j;
        lines.push_back(text.substr(i, j - i));
        // Only an LF straight after a CR is taken with it. With anyLineEnd an LF that ended the
        // line itself is passed by the step below.
        if (j < text.size() && text[j] == '\r' && j + 1 < text.size() && text[j + 1] == '\n')
            ++j;
        i = j + 1;
    }
    return lines;
}

// A match that ends within the first 255 bytes shows the line from its start; a later one shows a
// stretch of at most 255 bytes with the match near its middle.
std::string shownLine(const std::string& line, MatchSpan match, bool utf8)
{
    if (match.end <= 255)
        return line.substr(0, 255);
    const std::size_t m = std::min<std::size_t>(match.end - match.begin, 255);
    // Cannot go below 0: the match ends past 255, so its begin is greater than 255 - m, or nothing
    // is subtracted when m is 255. A 6-byte match at 300 gives 300 - 124 = 176.
    std::size_t start = match.begin - (255 - m) / 2;
    // Moves forward to a whole character, but never past the start of the match.
    while (start < match.begin && !isCharacterBoundary(line, start, utf8))
        ++start;
    std::size_t size = std::min<std::size_t>(255, line.size() - start);
    // A size below 255 means the line's own end was reached, and nothing needs trimming. Otherwise
    // the tail shrinks to a character boundary, without cutting into the first m bytes of the
    // match.
    if (size == 255)
        while (start + size > match.begin + m && !isCharacterBoundary(line, start + size, utf8))
            --size;
    return line.substr(start, size);
}

Hits reference(const std::string& file, const LineMatcher& matcher, const SearchRules& rules)
{
    const std::vector<std::string> lines = linesOf(file, rules.anyLineEnd);
    Hits hits;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        // The cut applies to the search only; shownLine still gets the full line. A match in the
        // cut part ends by 255, so its hit shows the line from the start.
        const std::string searched = rules.wholeLine ? line : line.substr(0, 255);
        if (const std::optional<MatchSpan> match = matcher.find(searched, 0))
            hits.push_back({shownLine(line, *match, rules.encoding == Encoding::utf8()), static_cast<std::int64_t>(n + 1)});
    }
    return hits;
}

TEST(MatchScanner, AgreesWithTheLineByLineRulesOnRandomFiles)
{
    std::mt19937 random(5);
    // Lone lead bytes such as 0x81 and 0xE3 stand among the whole characters, so broken sequences
    // come up in both encodings. No piece holds an x, so x comes only from the long runs.
    const std::vector<std::string> pieces = {"a", "A", "b", "\r", "\n", "\r\n", "\x1A", "\\", "\x95\x5C", "\x83\x65",
        "\x83\x45", "e", "E", "\xE3\x81\x82", "\x81", "\xE3", "\xC3\xA9", " ", "_", "ab", "12", "-"};
    // With a literal part and without.
    const std::vector<std::string> patterns = {"a", "", "ab", "a.b", "^a", "b$", "[0-9]+-", "e+ ?a",
        "\\\\|E", "(a|b){3}", "\\bab\\b", ".{200}", "a.*b", "xa", "x[aAb]"};
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    std::size_t hits = 0, middlePieces = 0;
    for (int round = 0; round < 1500; ++round) {
        std::string file;
        const std::size_t parts = pick(round % 10 == 0 ? 2000 : 200);
        for (std::size_t i = 0; i < parts; ++i)
            file += round % 5 == 0 && pick(20) == 0 ? std::string(300 + pick(300), 'x') : pieces[pick(pieces.size())];
        const SearchRules rules{.anyLineEnd = pick(2) == 0, .wholeLine = pick(2) == 0, .encoding = pick(2) == 0 ? Encoding::utf8() : Encoding::shiftJis(),
            .regex = true, .wholeWord = pick(3) == 0};
        std::string pattern = patterns[pick(patterns.size())];
        if (pattern.empty())
            pattern = rules.encoding == Encoding::utf8() ? "\xE3\x81\x82" : "\x83\x65"; // a double-byte character of the code page
        const bool caseSensitive = pick(2) == 0;
        const std::size_t blockSize = std::vector<std::size_t>{1, 3, 64, 257, 4096}[pick(5)];
        SCOPED_TRACE("round " + std::to_string(round) + " pattern " + pattern + " block " + std::to_string(blockSize));
        const PatternSearch search(pattern, caseSensitive, rules);
        // Uses the matcher without the prefilter, so a candidate the prefilter wrongly skips shows
        // up as a missing hit.
        const Hits expected = reference(file, search.matcher(), rules);
        ASSERT_EQ(scanned(file, search, rules, blockSize), expected);
        hits += expected.size();
        // Counts hits of full length that begin inside a run of x. At least one is required below,
        // so that cut long lines are known to have been compared.
        for (const Hit& hit : expected)
            middlePieces += hit.line.size() == 255 && hit.line[0] == 'x';
    }
    EXPECT_GT(hits, 300u);
    EXPECT_GT(middlePieces, 0u);
}

// A plain string is its own prefilter: asked from the candidate on, the
// matcher finds what it finds in the whole line (the string's place after a
// candidate that is no whole word, no whole character or of the other case).
TEST(MatchScanner, APlainStringMatchedFromItsCandidatesAgreesWithTheLineByLineRules)
{
    std::mt19937 random(7);
    const std::vector<std::string> pieces = {"the", "The", "THE", "x", " ", "\r", "\n", "\r\n", "\x83the", "\x81",
        "\xE3\x81\x82", "_", "then", std::string(300, 'y')};
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    std::size_t hits = 0;
    for (int round = 0; round < 1500; ++round) {
        std::string file;
        // The 300 y's are the last piece and can be picked only in every fourth round; the other
        // rounds leave that index out and have shorter lines.
        for (std::size_t i = 0, parts = pick(120); i < parts; ++i)
            file += pieces[pick(pieces.size() - (round % 4 == 0 ? 0 : 1))];
        const SearchRules rules{.anyLineEnd = pick(2) == 0, .wholeLine = pick(2) == 0,
            .wholeCharacters = pick(2) == 0, .encoding = pick(2) == 0 ? Encoding::utf8() : Encoding::shiftJis(), .wholeWord = pick(2) == 0};
        const bool caseSensitive = pick(2) == 0;
        const LiteralMatcher literal("the", {.caseSensitive = caseSensitive, .wholeCharacters = rules.wholeCharacters,
            .wholeWord = rules.wholeWord, .utf8 = rules.encoding == Encoding::utf8()});
        const std::size_t blockSize = std::vector<std::size_t>{1, 3, 64, 257, 4096}[pick(5)];
        SCOPED_TRACE("round " + std::to_string(round) + " block " + std::to_string(blockSize));
        MatchScanner scanner(literal, "the", !caseSensitive, rules, blockSize);
        scanner.matchFromCandidates();
        const Hits expected = reference(file, literal, rules);
        ASSERT_EQ(hitsOf(scanner, file), expected);
        hits += expected.size();
    }
    EXPECT_GT(hits, 2000u);
}

// A scanner serves one file after another: what a file of long lines left
// in it (a buffer grown to hold a line whole) changes nothing of the next.
TEST(MatchScanner, OneScannerForManyFilesFindsWhatAFreshOneFinds)
{
    const std::string longLines = std::string(5000, 'y') + "the\n" + std::string(70000, 'x') + "the y\n";
    const std::vector<std::string> files = {longLines, "the\r\nthe the\r\n", std::string(3000, 'z') + "\x1A the",
        longLines + longLines, "x\nthe"};
    std::size_t hits = 0;
    for (const bool wholeLine : {true, false}) {
        const SearchRules rules{.anyLineEnd = true, .wholeLine = wholeLine};
        const LiteralMatcher literal("the", {});
        // Made once per rule set and used for all five files, while its counterpart is made anew
        // for each. Only this one matches from candidates, so the two ways of asking the matcher
        // are compared as well.
        MatchScanner kept(literal, "the", false, rules, 4096, ScanKernel::Fastest, HandOn::WholeLines);
        kept.matchFromCandidates();
        for (const std::string& file : files) {
            MatchScanner fresh(literal, "the", false, rules, 4096, ScanKernel::Fastest, HandOn::WholeLines);
            const Hits expected = hitsOf(fresh, file);
            EXPECT_EQ(hitsOf(kept, file), expected);
            hits += expected.size();
        }
    }
    // With whole lines the files give 2, 2, 0, 4 and 1 hits, together 9; with the 255-byte limit
    // only the second and fifth give any, 2 and 1.
    EXPECT_EQ(hits, 9u + 3u); // the long lines' hits lie past their first 255 bytes
}

TEST(MatchScanner, LongLinesAreMatchedInTheirFirst255BytesUnlessWholeLine)
{
    // The needle starts at 300, past the limit. In whole-line mode the shown part starts at 300 -
    // 249 / 2 = 176 and has 230 bytes, since the line ends at 406.
    const std::string longLine = std::string(300, 'x') + "needle" + std::string(100, 'y');
    const std::string file = "short needle\r" + longLine + "\rneedle at the end";
    for (const bool wholeLine : {false, true}) {
        SCOPED_TRACE(wholeLine ? "whole line" : "first 255 bytes");
        const SearchRules rules{.wholeLine = wholeLine, .regex = true};
        const PatternSearch search("ne+dle", true, rules);
        Hits expected{{"short needle", 1}};
        if (wholeLine)
            expected.push_back({longLine.substr(300 - (255 - 6) / 2, 255), 2});
        // Numbered 3 in both modes: a long line without a hit still counts as a line.
        expected.push_back({"needle at the end", 3});
        for (const std::size_t blockSize : {std::size_t{7}, std::size_t{64 * 1024}})
            EXPECT_EQ(scanned(file, search, rules, blockSize), expected);
    }
}

TEST(MatchScanner, EndsAtTheFirstEndOfFileByte)
{
    const SearchRules rules{.regex = true};
    const PatternSearch search("a", true, rules);
    EXPECT_EQ(scanned("a1\ra2\x1A\ra3\r", search, rules, 2), (Hits{{"a1", 1}, {"a2", 2}}));
}

} // namespace
} // namespace merivand
