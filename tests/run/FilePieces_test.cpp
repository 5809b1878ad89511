/*
 * Checks where a text cut into pieces of a given size really begins each piece. A helper serves
 * the text from memory through a read callback, asks for every piece's start in order and gathers
 * the distinct ones, which the table of cases and the long-line test compare with offsets counted
 * by hand.
 */
#include "run/FilePieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace merivand {
namespace {

std::vector<std::uint64_t> startsIn(const std::string& text, std::uint64_t pieceBytes, bool anyLineEnd)
{
    const ReadAt readAt = [&](std::uint64_t offset, char* into, std::size_t size) -> std::size_t {
        // Must come before the subtraction below, which would wrap round for an offset past the
        // end.
        if (offset >= text.size())
            return 0;
        const std::size_t n = std::min<std::size_t>(size, text.size() - offset);
        std::memcpy(into, text.data() + offset, n);
        return n;
    };
    const FilePieces pieces(0, text.size(), pieceBytes, anyLineEnd);
    std::vector<std::uint64_t> starts;
    for (std::size_t piece = 0; piece < pieces.count(); ++piece) {
        const std::optional<std::uint64_t> start = pieces.start(piece, readAt);
        // A piece without a start adds nothing; its bytes belong to the piece in front.
        if (!start)
            continue;
        // Equal starts are allowed, since several cuts inside one long line lead to the same next
        // line start; only the first is kept.
        EXPECT_TRUE(starts.empty() || *start >= starts.back()) << piece;
        if (starts.empty() || *start > starts.back())
            starts.push_back(*start);
    }
    return starts;
}

struct StartsCase {
    const char* name;
    std::string text;
    std::uint64_t pieceBytes;
    bool anyLineEnd;
    std::vector<std::uint64_t> starts;
};

class PieceStartsTest : public ::testing::TestWithParam<StartsCase> {};

TEST_P(PieceStartsTest, PiecesBeginAtTheLineStartsTheLineReaderCuts)
{
    const StartsCase& given = GetParam();
    EXPECT_EQ(startsIn(given.text, given.pieceBytes, given.anyLineEnd), given.starts);
}

// In "one line start for several cuts" the cuts at 4, 8, 12 and 16 all lead to 19, and the one at
// 20 to 21; the line start at 2 lies before the first cut, so no piece begins there.
INSTANTIATE_TEST_SUITE_P(Cases, PieceStartsTest,
    ::testing::Values(StartsCase{"a line start at the cut", "abc\ndef\nghi\n", 4, true, {0, 4, 8}},
        StartsCase{"a line over the cut", "abcdef\nghijkl\nmn\n", 4, true, {0, 7, 14}},
        StartsCase{"CR LF over the cut", "abc\r\ndef\r\nghi", 4, true, {0, 5, 10}},
        StartsCase{"CR LF before the cut", "ab\r\ncdef\r\nghi", 4, true, {0, 4, 10}},
        StartsCase{"an LF alone is no line end by the CR rule", "abc\ndef\rghi\n", 4, false, {0, 8}},
        StartsCase{"CR LF by the CR rule", "abc\r\ndefghijk\r\nl", 4, false, {0, 5, 15}},
        StartsCase{"a CR alone", "abc\rdef\rghi\r", 4, true, {0, 4, 8}},
        StartsCase{"no line start after the last cut", "abcdefghij\n", 4, true, {0}},
        StartsCase{"the last line end ends the file", "abcdef\n", 3, true, {0}},
        StartsCase{"one line start for several cuts", "a\nbcdefghijklmnopq\nr\ns\n", 4, true, {0, 19, 21}}),
    [](const ::testing::TestParamInfo<StartsCase>& info) {
        std::string name;
        // GoogleTest accepts only letters, digits and underscores here, and the resulting names
        // must stay unique.
        for (const char c : std::string(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// A line longer than the reach past a cut leaves no piece beginning there:
// the pieces in front of its end are one.
TEST(PieceStarts, ALineLongerThanTheReachMergesThePieces)
{
    const std::uint64_t reach = kPieceStartReach;
    const std::string text = "a\n" + std::string(3 * reach, 'x') + "\nshort\n" + std::string(100, 'y') + "\n";
    // The second start follows the 2 bytes of "a\n", the x's and their line end.
    EXPECT_EQ(startsIn(text, reach / 2, true), (std::vector<std::uint64_t>{0, 3 * reach + 3}));
}

} // namespace
} // namespace merivand
