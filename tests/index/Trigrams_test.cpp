#include "index/PostingCodec.h"
#include "index/Trigrams.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace merivand {
namespace {

TEST(Trigrams, AStringsTrigramsFoldAsciiLettersAlone)
{
    struct Case {
        std::string bytes;
        std::vector<Trigram> expected;
    };
    const Case cases[] = {
        {"", {}},
        {"ab", {}},
        {"abc", {0x616263}},
        {"ABC", {0x616263}},
        {"aBcA", {0x616263, 0x626361}},
        {"abcabc", {0x616263, 0x626361, 0x636162}},
        // Bytes beyond ASCII, and @ [ ` { beside the letters, are kept.
        {"\xC3\x89t", {0xC38974}},
        {"@[`", {0x405B60}},
        {"Z{z", {0x7A7B7A}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(trigramsOf(c.bytes), c.expected);
    }
}

// A file's bytes given block by block, cut anywhere (inside a trigram too),
// have the trigrams of the bytes whole, sorted; the set starts anew.
TEST(Trigrams, TheSetOfAFileGivenInBlocksIsTheSetOfItsBytes)
{
    std::mt19937 random(7);
    TrigramSet set;
    for (int round = 0; round < 200; ++round) {
        std::string bytes(random() % 3000, '\0');
        const unsigned alphabet = round % 2 ? 256 : 8;
        for (char& byte : bytes)
            byte = static_cast<char>(round % 2 ? random() % alphabet : "aAbBzZ\x80\xFF"[random() % alphabet]);
        set.clear();
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t block = std::min<std::size_t>(bytes.size() - at, random() % 5);
            set.add(bytes.data() + at, block);
            at += block;
        }
        ASSERT_EQ(set.sorted(), trigramsOf(bytes)) << round;
    }
}

TEST(PostingCodec, ListsReadBackAndDamageIsRefused)
{
    const std::vector<std::uint32_t> numbers{0, 1, 2, 127, 128, 16383, 16384, 4000000000u};
    std::string list;
    std::uint32_t last = UINT32_MAX;
    for (const std::uint32_t number : numbers)
        appendPosting(list, last, number);
    EXPECT_EQ(list.size(), 1 + 1 + 1 + 1 + 1 + 2 + 1 + 5u);
    EXPECT_EQ(decodePostings(list, numbers.size(), UINT32_MAX), numbers);
    // Too few or too many numbers, a number at the limit, a cut varint.
    EXPECT_FALSE(decodePostings(list, numbers.size() - 1, UINT32_MAX));
    EXPECT_FALSE(decodePostings(list, numbers.size() + 1, UINT32_MAX));
    EXPECT_FALSE(decodePostings(list, numbers.size(), 4000000000u));
    EXPECT_FALSE(decodePostings(list.substr(0, list.size() - 1), numbers.size(), UINT32_MAX));
    // A step of 0 would repeat a number.
    EXPECT_FALSE(decodePostings(std::string("\x01\x00", 2), 2, UINT32_MAX));
}

} // namespace
} // namespace merivand
