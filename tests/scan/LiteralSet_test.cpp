#include "scan/LiteralSet.h"
#include "scan/LiteralSetFinder.h"
#include "scan/PatternMatcher.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace merivand {
namespace {

using Set = std::vector<std::string>;

struct SetCase {
    const char* pattern;
    Set expected;
};

// What a pattern yields: each set, in order, is one every match holds;
// an empty one where none is known for sure.
const SetCase kSetCases[] = {
    {"(fox|cat).*[0-9]{4}-[0-9]{2}", {"cat", "fox"}},
    {"fox|cat", {"cat", "fox"}},
    {"(fox|cat)s", {"cats", "foxs"}},
    {"a(bc|de)f", {"abcf", "adef"}},
    {"x(ab|cd)+y", {"ab", "cd"}},
    {"(ab|cd)(ef|gh)", {"abef", "abgh", "cdef", "cdgh"}},
    {"[ab]cd", {"acd", "bcd"}},
    {"[a-c]xy", {"axy", "bxy", "cxy"}},
    {"(ab|c\\.d)", {"ab", "c.d"}},
    {"(foo|bar)?baz|qux", {"baz", "qux"}}, // a run that holds another is left out
    {"(\\w+|ab)cd|ef", {"cd", "ef"}},
    {"foo(bar)?", {"foo"}},
    // A part that may be taken zero times holds nothing.
    {"(fox|cat)?", {}},
    {"(fox|cat)*x", {}},
    {"(fox|cat){0,3}", {}},
    {"(fox|cat){0}", {}},
    {"(fox|cat)+?", {}},
    {"(fox|)cat|dog", {"cat", "dog"}},
    {"(fox|)|dog", {}},
    // An alternative that holds nothing known spoils the set.
    {"fox|.", {}},
    {"fox|[a-z]+", {}},
    {"fox|c", {}},
    // What the reading does not know gives nothing.
    {"(?:fox|cat)", {}},
    {"(?i)fox|cat", {}},
    {"(?=fox)|cat", {}},
    {"fox|\\x41bc", {}},
    {"fox|\\1ab", {}},
    {"[[:alpha:]]ab|cd", {}},
    {"[^ab]cd|ef", {"cd", "ef"}},
    {"[\\]a]cd|ef", {"cd", "ef"}},
    {"a{,2}bc|de", {}},
    {"(fox|cat", {}},
    {"fox\\|cat", {"fox|cat"}},
    // Classes are listed only when small.
    {"[a-z]bc|de", {"bc", "de"}},
    {"[abcde]x|yz", {}},
    {"\\bfox\\b|\\dcat", {"cat", "fox"}},
    {"\\p{Alpha}ab|cd", {"ab", "cd"}},
    // No line end in a run.
    {"a\rb|cd", {}},
    {"a\\rb|cd", {}},
    // Many alternatives: too many runs.
    {"ab|cd|ef|gh|ij|kl|mn|op|qr", {}},
};

TEST(LiteralSet, APatternYieldsTheRunsOneOfWhichEveryMatchHolds)
{
    for (const SetCase& c : kSetCases)
        EXPECT_EQ(requiredLiteralSet(c.pattern, FileEncoding::Utf8), c.expected) << c.pattern;
}

TEST(LiteralSet, AMultiByteCharacterIsOneCharacterOfARun)
{
    // In Shift JIS the trail byte 0x5C is no escape, and a repetition takes
    // the whole character.
    EXPECT_EQ(requiredLiteralSet("\x95\x5C" "a|bc", FileEncoding::ShiftJis), (Set{"bc", "\x95\x5C" "a"}));
    EXPECT_EQ(requiredLiteralSet("a\xE3\x81\x82?|bc", FileEncoding::Utf8), Set{});
    EXPECT_EQ(requiredLiteralSet("ab\xE3\x81\x82?|bc", FileEncoding::Utf8), (Set{"ab", "bc"}));
}

// Every match of a random pattern holds one of its runs, against the
// engine on random lines.
TEST(LiteralSet, EveryMatchTheEngineFindsHoldsOneOfTheRuns)
{
    std::mt19937 random(37);
    const std::vector<std::string> atoms = {"a", "b", "c", "ab", "(a|bc)", "(ab|c)", "[ab]", "[a-c]", ".", "\\w",
        "(a|b|cc)", "(ca|)", "\\b", "x"};
    const std::vector<std::string> repeats = {"", "", "", "?", "*", "+", "{0}", "{2}", "{0,2}", "+?", "??", "{1}"};
    const std::string letters = "abcx ";
    std::size_t withSet = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string pattern;
        for (int n = 1 + static_cast<int>(random() % 4); n > 0; --n) {
            pattern += atoms[random() % atoms.size()] + repeats[random() % repeats.size()];
            if (random() % 4 == 0)
                pattern += "|";
        }
        if (pattern.back() == '|')
            pattern += "cb";
        const Set set = requiredLiteralSet(pattern, FileEncoding::Utf8);
        std::optional<PatternMatcher> matcher;
        try {
            matcher.emplace(pattern, true, false, FileEncoding::Utf8);
        } catch (const PatternError&) {
            continue;
        }
        if (set.empty())
            continue;
        ++withSet;
        for (int k = 0; k < 200; ++k) {
            std::string line;
            for (int n = static_cast<int>(random() % 12); n > 0; --n)
                line += letters[random() % letters.size()];
            if (!matcher->find(line, 0))
                continue;
            bool holds = false;
            for (const std::string& run : set)
                holds = holds || line.find(run) != std::string::npos;
            EXPECT_TRUE(holds) << pattern << " on " << line;
        }
    }
    EXPECT_GT(withSet, 150u);
}

// The first place any of the runs stands, and the line ends in front of
// it, against a search run by run.
TEST(LiteralSetFinder, FindsTheFirstRunAndCountsTheLineEndsInFrontOfIt)
{
    std::mt19937 random(1);
    const std::string bytes = "abcx\r\n\x1A";
    for (int round = 0; round < 300; ++round) {
        std::string text;
        for (int n = static_cast<int>(random() % 300); n > 0; --n)
            text += bytes[random() % (round % 3 == 0 ? bytes.size() : bytes.size() - 1)];
        const Set runs = round % 2 == 0 ? Set{"ab", "cxa"} : Set{"CA", "bb", "x\rb"};
        const bool caseSensitive = round % 2 == 0;
        LiteralSetFinder finder(runs, caseSensitive, round % 4 < 2 ? ScanKernel::Fastest : ScanKernel::Portable,
            NeedleFinder::LineEnds::Any);
        finder.startBlock();
        const std::string padded = text + std::string(8, '#');
        const char* begin = padded.data();
        const char* end = begin + text.size();
        for (const char* p = begin; p < end;) {
            std::size_t lineEnds = 0;
            const char* hit = finder.find(p, end, lineEnds);
            const char* expected = end;
            std::size_t expectedEnds = 0;
            for (const std::string& run : runs) {
                std::size_t ends = 0;
                const char* at = NeedleFinder(run, caseSensitive, ScanKernel::Portable, NeedleFinder::LineEnds::Any)
                                     .find(p, end, ends);
                if (at != nullptr && at < expected)
                    expected = at, expectedEnds = ends;
                if (at == nullptr && expected == end)
                    expectedEnds = ends;
            }
            ASSERT_EQ(hit == nullptr ? end : hit, expected) << ::testing::PrintToString(text);
            ASSERT_EQ(lineEnds, expectedEnds);
            if (hit == nullptr)
                break;
            p = hit + 1 + random() % 3;
        }
    }
}

} // namespace
} // namespace merivand
