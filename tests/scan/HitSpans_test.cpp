/*
 * Checks the byte ranges that mark matches inside a line, first from HitSpans alone and then as a
 * file scan delivers them with its hits. A table gives search string, rules and line together with
 * the ranges expected, and one test runs all of it. The scan tests pass encoded bytes through a
 * FileScanner into small recording sinks, which copy what each hit carries so that it can be
 * compared after the scan. Japanese text is written as Shift JIS bytes, so the expected numbers
 * count bytes and not characters.
 */
#include "scan/HitSpans.h"

#include "ScanHits.h"

#include "platform/CodePage.h"
#include "scan/FileScanner.h"
#include "support/CodePageScope.h"
#include "support/EncodedText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace merivand {
namespace {

using Spans = std::vector<MatchSpan>;

// Shift JIS bytes of the characters the cases use.
const std::string kTe = "\x83\x65";      // テ ("e" as its second byte)
// Shares the lead byte 0x83 with kTe; the second bytes 0x45 and 0x65 are "E" and "e", so a fold of
// letter case byte by byte makes the two characters equal.
const std::string kU = "\x83\x45";       // ウ ("E" as its second byte)
const std::string kHyou = "\x95\x5C";    // 表 ("\" as its second byte)
const std::string kTesuto = "\x83\x65\x83\x58\x83\x67"; // テスト

// The spans are half-open byte ranges in order of place: {7, 10} covers the bytes 7, 8 and 9 of
// the line.
struct Case {
    const char* what;
    SearchRules rules;
    bool caseSensitive;
    std::string searchString;
    std::string line;
    Spans spans;
};

// Takes the rules by value, so a case can wrap its own set and the caller's stays unchanged.
SearchRules regex(SearchRules rules = {})
{
    rules.regex = true;
    return rules;
}

const std::vector<Case>& cases()
{
    // In the whole-word case "cat" at 16 is refused because the "_" after it continues the word,
    // while the parentheses around 23 to 26 end one. In the Shift JIS counterpart the second テスト,
    // at 7, is refused because another テ follows it. The backslash case searches the bytes 95 5C
    // 5C: the one at 1 belongs to 表, so it drops out once whole characters are asked for.
    static const std::vector<Case> table = {
        {"plain, every match", {}, true, "cat", "cat concatenate Cat", {{0, 3}, {7, 10}}},
        {"plain, letter case folded", {}, false, "cat", "cat concatenate Cat", {{0, 3}, {7, 10}, {16, 19}}},
        {"whole word", {.wholeWord = true}, true, "cat", "concatenate cat cat_x (cat)", {{12, 15}, {23, 26}}},
        {"pattern: what matched, not its text", regex(), true, "a.b", "axb a.b ab", {{0, 3}, {4, 7}}},
        {"pattern, letter case folded", regex(), false, "A.B", "axb", {{0, 3}}},
        {"pattern, whole word", regex({.wholeWord = true}), true, "a.b", "xaxb a.b", {{5, 8}}},
        {"pattern, longest match each", regex(), true, "[0-9]+", "a12b345", {{1, 3}, {4, 7}}},
        {"Shift JIS: a second byte is found without whole characters", {}, true, "\\", kHyou + "\\", {{1, 2}, {2, 3}}},
        {"Shift JIS: whole characters", {.wholeCharacters = true}, true, "\\", kHyou + "\\", {{2, 3}}},
        {"Shift JIS: folded, テ finds ウ byte for byte", {}, false, kTe, kU + kTe, {{0, 2}, {2, 4}}},
        {"Shift JIS: folded only in single-byte characters", {.wholeCharacters = true}, false, kTe, kU + kTe,
            {{2, 4}}},
        {"Shift JIS: whole word", {.wholeWord = true}, true, kTesuto, kTesuto + " " + kTesuto + kTe, {{0, 6}}},
        {"Shift JIS: a pattern's dot is one character", regex(), true, kTe + ".", "a" + kTesuto, {{1, 5}}},
        {"UTF-8: byte ranges of UTF-8", {.encoding = Encoding::utf8()}, true, "\xE3\x82\xA4", "\xE3\x83\x95\xE3\x82\xA4",
            {{3, 6}}},
        {"UTF-8: a pattern's dot is one character", regex({.encoding = Encoding::utf8()}), true, "x.y", "x\xE3\x82\xA4y",
            {{0, 5}}},
    };
    return table;
}

TEST(HitSpans, MarkEveryMatchOfTheRunsOwnTest)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        HitSpans spans(c.searchString, c.caseSensitive, c.rules);
        // std::span has no equality operator, so the ranges are copied into a vector before they
        // are compared.
        const std::span<const MatchSpan> found = spans.in(c.line);
        EXPECT_EQ(Spans(found.begin(), found.end()), c.spans);
    }
}

// The hits a file scan hands on carry their spans and where their lines
// begin, also for a file read in another encoding: then the spans are those
// of the line converted to the program's code page.
TEST(HitSpans, HitsOfAFileScanCarryTheirSpansAndOffsets)
{
    const test::CodePageScope shiftJis(CodePage::ShiftJis);
    struct Recording : HitSink {
        std::vector<std::tuple<std::int64_t, std::uint64_t, std::string, Spans>> hits;
        bool hit(const Hit& hit) override
        {
            // Line and spans are copied during the call, so the record does not depend on how long
            // the hit's own data lives.
            hits.emplace_back(hit.lineNumber, hit.lineOffset, std::string(hit.line), Spans(hit.spans.begin(), hit.spans.end()));
            return true;
        }
    };
    const SearchRules rules{.anyLineEnd = true, .detectEncoding = true};
    const std::string utf8 = "no\n\xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88 x \xE3\x83\x86\n"; // テスト x テ
    for (FileEncoding encoding : {FileEncoding::ShiftJis, FileEncoding::EucJp}) {
        SCOPED_TRACE(static_cast<int>(encoding));
        // The rules name no encoding, so both runs rest on detectEncoding. Whichever encoding the
        // file has, the same row is expected.
        const std::string file = test::encoded(utf8, encoding);
        FileScanner scanner(kTe, true, rules);
        Recording sink;
        EXPECT_EQ(scanner.scan(test::readerOf(file), sink), FileScanner::Outcome::Scanned);
        using Row = std::tuple<std::int64_t, std::uint64_t, std::string, Spans>;
        EXPECT_EQ(sink.hits, (std::vector<Row>{{2, 3, kTesuto + " x " + kTe, {{0, 2}, {9, 11}}}}));
    }
}

// Asked for whole lines, a scan with wholeLine hands on a line of any
// length whole, with the spans of all its matches; pieces otherwise.
TEST(HitSpans, WholeLinesAreHandedOnWholeWhenAskedFor)
{
    const test::CodePageScope shiftJis(CodePage::ShiftJis);
    // The matches lie at 300 to 306 and 606 to 612, both past the 255 bytes a piece may hold; the
    // second is found only because the scans below ignore letter case.
    const std::string line = std::string(300, '-') + "needle" + std::string(300, '-') + "NEEDLE";
    const std::string file = "x\n" + line + "\nneedle";
    const SearchRules rules{.anyLineEnd = true, .wholeLine = true};
    for (bool regex : {false, true}) {
        SCOPED_TRACE(regex);
        SearchRules these = rules;
        these.regex = regex;
        struct Recording : HitSink {
            std::vector<std::pair<std::string, Spans>> hits;
            bool hit(const Hit& hit) override
            {
                hits.emplace_back(std::string(hit.line), Spans(hit.spans.begin(), hit.spans.end()));
                return true;
            }
        };
        Recording whole;
        FileScanner(regex ? "ne+dle" : "needle", false, these, 64, HandOn::WholeLines).scan(test::readerOf(file), whole);
        using Row = std::pair<std::string, Spans>;
        EXPECT_EQ(whole.hits, (std::vector<Row>{{line, {{300, 306}, {606, 612}}}, {"needle", {{0, 6}}}}));
        Recording pieces;
        FileScanner(regex ? "ne+dle" : "needle", false, these, 64).scan(test::readerOf(file), pieces);
        // Asserted, not just expected, because the next line reads the first element and must not
        // do so on an empty vector.
        ASSERT_EQ(pieces.hits.size(), 2u);
        EXPECT_LE(pieces.hits[0].first.size(), 255u);
    }
}

} // namespace
} // namespace merivand
