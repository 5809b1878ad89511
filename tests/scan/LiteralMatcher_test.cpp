#include "scan/LiteralMatcher.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace merivand {
namespace {

// The match from a place on: the one there when there is one, else the
// next, by every check (case, whole characters, whole words).
TEST(LiteralMatcher, FindsTheFirstMatchFromAPlaceOn)
{
    using Options = LiteralMatcher::Options;
    const Options exact{}, folded{.caseSensitive = false}, words{.wholeWord = true, .utf8 = true},
        shiftJis{.wholeCharacters = true};
    const struct {
        const char* needle;
        Options options;
        std::string line;
        std::size_t from;
        std::optional<MatchSpan> match;
    } rows[] = {
        {"the", exact, "the then", 0, MatchSpan{0, 3}},
        {"the", exact, "the then", 4, MatchSpan{4, 7}},
        {"the", exact, "the then", 1, MatchSpan{4, 7}},
        {"the", exact, "the then", 5, std::nullopt},
        {"the", exact, "tthe", 0, MatchSpan{1, 4}},
        {"the", exact, "the", 3, std::nullopt},
        {"the", exact, "the", 9, std::nullopt},
        {"the", exact, "The tHe the", 0, MatchSpan{8, 11}},
        {"the", folded, "xx tHe the", 3, MatchSpan{3, 6}},
        {"the", folded, "xx tHe THE", 4, MatchSpan{7, 10}},
        {"the", words, "then the", 0, MatchSpan{5, 8}},
        {"the", words, "bathe the", 2, MatchSpan{6, 9}},
        {"the", words, "the", 0, MatchSpan{0, 3}},
        // "\x83\x65" (テ) holds "e" (0x65) as its second byte: no match there.
        {"e", shiftJis, "\x83\x65 e", 1, MatchSpan{3, 4}},
        {"e", shiftJis, "\x83\x65", 1, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.needle) + " in \"" + row.line + "\" from " + std::to_string(row.from));
        EXPECT_EQ(LiteralMatcher(row.needle, row.options).find(row.line, row.from), row.match);
    }
}

} // namespace
} // namespace merivand
