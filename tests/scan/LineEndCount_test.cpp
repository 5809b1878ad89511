#include "scan/LineEndCount.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

namespace merivand {
namespace {

// The line ends a reader of lines counts: a CR, a CR LF as one, and with
// anyLineEnd an LF alone.
std::int64_t countedOneByOne(const std::string& text, bool anyLineEnd)
{
    std::int64_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\r' || (anyLineEnd && text[i] == '\n' && (i == 0 || text[i - 1] != '\r')))
            ++count;
    return count;
}

// Random text of CR, LF and other bytes, counted in stretches cut at every
// place, against the count one byte at a time; long enough that the lanes'
// counters are added up on the way.
TEST(LineEndCount, CountsAsTheLineReaderCutsWhereverTheBytesAreCut)
{
    std::mt19937 random(7);
    const std::string bytes = "\r\n\r\nab\x1A\xFF";
    std::string text;
    for (int i = 0; i < 10000; ++i)
        text += bytes[random() % bytes.size()];
    for (const bool anyLineEnd : {false, true}) {
        const std::int64_t expected = countedOneByOne(text, anyLineEnd);
        for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{17}, std::size_t{4097}, text.size()}) {
            SCOPED_TRACE(cut);
            LineEndCount count(anyLineEnd);
            count.add(text.data(), cut);
            count.add(text.data() + cut, text.size() - cut);
            EXPECT_EQ(count.count(), expected);
        }
    }
}

TEST(LineEndCount, ACrLfOverTwoStretchesIsOneLineEnd)
{
    for (const bool anyLineEnd : {false, true}) {
        LineEndCount count(anyLineEnd);
        count.add("a\r", 2);
        count.add("\nb\n", 3);
        EXPECT_EQ(count.count(), anyLineEnd ? 2 : 1);
    }
}

} // namespace
} // namespace merivand
