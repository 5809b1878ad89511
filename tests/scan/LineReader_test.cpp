#include "scan/LineReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace merivand {
namespace {

using Lines = std::vector<std::string>;
using namespace std::string_literals;

// A source that hands over `bytes` in pieces of at most `readSize` bytes.
LineReader::ReadBlock sourceOf(const std::string& bytes, std::size_t readSize = SIZE_MAX)
{
    return [&bytes, readSize, position = std::size_t{0}](char* into, std::size_t size) mutable {
        const std::size_t n = std::min({size, readSize, bytes.size() - position});
        std::copy_n(bytes.data() + position, n, into);
        position += n;
        return n;
    };
}

// The lines the reader reads from `bytes` by `rules`, line by line.
Lines lines(const std::string& bytes, const SearchRules& rules = {}, std::size_t blockSize = 3)
{
    LineReader reader(rules, blockSize);
    reader.start(sourceOf(bytes));
    Lines result;
    while (!reader.atEnd() && result.size() < 1000)
        result.push_back(reader.readLine());
    return result;
}

// The rules written down the plain way: the bytes up to the first 0x1A cut
// at each line end, each line cut at 255 bytes unless wholeLine.
Lines modelLines(const std::string& bytes, const SearchRules& rules)
{
    const std::string text = bytes.substr(0, bytes.find('\x1A'));
    Lines result;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = i;
        while (j < text.size() && text[j] != '\r' && !(rules.anyLineEnd && text[j] == '\n'))
            ++j;
        const std::string line = text.substr(i, j - i);
        result.push_back(rules.wholeLine ? line : line.substr(0, 255));
        if (j + 1 < text.size() && text[j] == '\r' && text[j + 1] == '\n')
            ++j;
        i = j + 1;
    }
    return result;
}

const SearchRules kAnyLineEnd{.anyLineEnd = true};

TEST(LineReader, EmptySource)
{
    EXPECT_EQ(lines(""), Lines{});
    EXPECT_EQ(lines("", kAnyLineEnd), Lines{});
}

TEST(LineReader, LineEnds)
{
    EXPECT_EQ(lines("a\rb"), (Lines{"a", "b"}));
    EXPECT_EQ(lines("a\r\nb\r\n"), (Lines{"a", "b"}));
    EXPECT_EQ(lines("a\nb\n"), (Lines{"a\nb\n"}));
    EXPECT_EQ(lines("a\nb\n", kAnyLineEnd), (Lines{"a", "b"}));
    EXPECT_EQ(lines("a\r\rb"), (Lines{"a", "", "b"}));
    EXPECT_EQ(lines("a\n\rb", kAnyLineEnd), (Lines{"a", "", "b"}));
}

TEST(LineReader, NoFinalLineEnd)
{
    EXPECT_EQ(lines("x"), (Lines{"x"}));
    EXPECT_EQ(lines("x\r\ny"), (Lines{"x", "y"}));
}

// With one byte per block every CR LF is cut between two blocks.
TEST(LineReader, TinyBlocks)
{
    EXPECT_EQ(lines("ab\r\ncd\r\n", {}, 1), (Lines{"ab", "cd"}));
    EXPECT_EQ(lines("ab\r\n\ncd", kAnyLineEnd, 1), (Lines{"ab", "", "cd"}));
}

TEST(LineReader, AByteOfEndOfFileEndsIt)
{
    EXPECT_EQ(lines("a\rb\x1A" "c\r"), (Lines{"a", "b"}));
    EXPECT_EQ(lines("\x1A" "a"), Lines{});
}

TEST(LineReader, LongLines)
{
    const std::string longLine(1000, 'x');
    EXPECT_EQ(lines(longLine + "\ry"), (Lines{longLine.substr(0, 255), "y"}));
    EXPECT_EQ(lines(longLine + "\ry", {.wholeLine = true}), (Lines{longLine, "y"}));
}

// Whatever the bytes, the rules and the block size, the reader reads the
// lines the plain model cuts.
TEST(LineReader, AgreesWithThePlainModelOnRandomBytes)
{
    std::mt19937 random(2026);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    const std::vector<std::string> pieces = {"a", "\r", "\n", "\r\n", "\x1A", "\x83\x65", std::string(300, 'b')};
    for (int round = 0; round < 2000; ++round) {
        std::string bytes;
        for (std::size_t k = pick(40); k > 0; --k) {
            const std::string& piece = pieces[pick(pieces.size())];
            bytes += piece == "\x1A" && pick(5) != 0 ? "a" : piece;
        }
        const SearchRules rules{.anyLineEnd = (round & 1) != 0, .wholeLine = (round & 2) != 0};
        const std::size_t blockSize = std::vector<std::size_t>{1, 2, 7, 256, 4096}[pick(5)];
        SCOPED_TRACE(testing::Message() << "round " << round << " block " << blockSize << " bytes "
                                        << testing::PrintToString(bytes));
        ASSERT_EQ(lines(bytes, rules, blockSize), modelLines(bytes, rules));
    }
}

// The lines cutOn hands over in stretches, put together, with where each
// begins: those of the plain model, whole, at their offsets.
TEST(LineReader, StretchesMakeTheModelsLinesAtTheirOffsets)
{
    std::mt19937 random(2027);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    const std::vector<std::string> pieces = {"a", "\r", "\n", "\r\n", "\x1A", std::string(300, 'b')};
    for (int round = 0; round < 2000; ++round) {
        std::string bytes;
        for (std::size_t k = pick(40); k > 0; --k) {
            const std::string& piece = pieces[pick(pieces.size())];
            bytes += piece == "\x1A" && pick(5) != 0 ? "a" : piece;
        }
        SearchRules rules{.anyLineEnd = (round & 1) != 0, .wholeLine = true};
        const std::size_t blockSize = std::vector<std::size_t>{1, 2, 7, 256, 4096}[pick(5)];
        SCOPED_TRACE(testing::Message() << "round " << round << " block " << blockSize << " bytes "
                                        << testing::PrintToString(bytes));
        LineReader reader(rules, blockSize);
        reader.start(sourceOf(bytes), 10);
        Lines cut;
        std::string line;
        bool begun = false;
        for (;;) {
            const LineReader::Stretch stretch = reader.cutOn();
            if (!begun && (!stretch.bytes.empty() || stretch.stop == LineReader::Stretch::Stop::LineEnd)) {
                // A line begins after the line ends before it.
                const std::size_t at = stretch.offset - 10;
                ASSERT_TRUE(at == 0 || bytes[at - 1] == '\r' || bytes[at - 1] == '\n') << at;
                begun = true;
            }
            line += stretch.bytes;
            if (stretch.stop == LineReader::Stretch::Stop::Fetched)
                continue;
            if (begun)
                cut.push_back(line);
            line.clear();
            begun = false;
            if (stretch.stop == LineReader::Stretch::Stop::FileEnd)
                break;
        }
        ASSERT_EQ(cut, modelLines(bytes, rules));
    }
}

// Block by block the reader counts file offsets from where the source
// starts, and that place begins a line.
TEST(LineReader, StartsAtAnyOffsetOfAFile)
{
    const std::string bytes = "tail of a line\r\nnext";
    LineReader reader({}, 4096);
    reader.start(sourceOf(bytes), 1000);
    ASSERT_TRUE(reader.nextBlock());
    EXPECT_EQ(reader.base(), 1000u);
    EXPECT_TRUE(reader.isLastBlock());
    reader.moveToLineOf(5);
    EXPECT_EQ(reader.lineStart(), 1000u);
    EXPECT_EQ(reader.hitLine(5, 2), "tail of a line");
    reader.moveToLineOf(18);
    EXPECT_EQ(reader.lineStart(), 1016u);
    EXPECT_EQ(reader.hitLine(18, 2), "next");
    EXPECT_FALSE(reader.nextBlock());
}

// A source that answers kStopped ends the reading without its being the
// file's end.
TEST(LineReader, AStoppedSourceEndsTheBlocks)
{
    LineReader reader({}, 16);
    int calls = 0;
    reader.start([&](char* into, std::size_t size) {
        if (++calls > 1)
            return LineReader::kStopped;
        std::fill_n(into, size, 'x');
        return size;
    });
    EXPECT_TRUE(reader.nextBlock());
    EXPECT_FALSE(reader.nextBlock());
    EXPECT_FALSE(reader.isLastBlock());
}

// The sanitizer build keeps the assertions on, in the scan's library too:
// a broken invariant of the reader stops the program there.
#ifdef MERIVAND_ASSERTIONS_ON
TEST(LineReaderDeathTest, ABrokenInvariantStopsTheProgram)
{
#ifdef NDEBUG
    FAIL() << "NDEBUG is defined in a build that keeps assertions on";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string bytes = "abc\r\n";
    EXPECT_DEATH(
        {
            LineReader reader;
            reader.start(sourceOf(bytes));
            reader.nextBlock();
            reader.pass(reader.fill() + 1, 0);
        },
        "");
}
#endif

} // namespace
} // namespace merivand
