#include "platform/DosMask.h"
#include "platform/SortedNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace merivand {
namespace {

using Names = std::vector<std::string>;

Names sortedByGathering(const Names& names)
{
    SortedNames gathering;
    for (const std::string& name : names)
        gathering.add(name);
    Names sorted;
    for (const ShortString& name : gathering.take())
        sorted.push_back(name.bytes());
    return sorted;
}

Names sortedByNameLess(Names names)
{
    std::sort(names.begin(), names.end(), nameLess);
    return names;
}

// Names enough that a gathering sorts them by their bytes, not by
// comparisons: `names` among fillers that sort before and after them all.
Names amongMany(const Names& names)
{
    Names many = names;
    for (int i = 0; i < 300; ++i)
        many.push_back((i % 2 ? "\xFE" : "!") + std::to_string(i * 7919 % 1000));
    return many;
}

// Each row in the order it must come in; the gathering is handed it
// reversed, and again among many other names.
TEST(SortedNames, OrderIgnoresAsciiCaseThenLengthThenBytes)
{
    struct Case {
        const char* what;
        Names sorted;
    };
    const Case cases[] = {
        {"case pairs, upper case first among equals", {"A", "a", "AB", "Ab", "aB", "ab", "B", "b"}},
        {"a name before the longer names it starts", {"ab", "ab.txt", "AB.TXT1", "abc"}},
        {"letters fold, other bytes do not", {"1", "@", "A", "a", "Z", "[", "_", "`", "{", "~"}},
        {"sixteen bytes shared, told apart after them",
         {"report-2026-12-2", "report-2026-12-20", "REPORT-2026-12-20.txt", "report-2026-12-20.txt",
          "report-2026-12-20.TXTa", "report-2026-12-20.txtB", "report-2026-12-21"}},
        {"equal folded, case only after sixteen bytes",
         {"abcdefghijklmnopQ", "abcdefghijklmnopq", "ABCDEFGHIJKLMNOPqr", "abcdefghijklmnopqr"}},
        {"numbers by their bytes", {"text1.txt", "text10.txt", "text100.txt", "text11.txt", "text2.txt", "text9.txt"}},
        {"high bytes after ASCII, by their bytes", {"z", "\x7F", "\x81\x40", "\x82\xA0", "\x83" "A", "\x83" "a",
                                                   "\x93\xFA\x96\x7B.txt", "\xE0\x40", "\xFF"}},
        {"Shift JIS trail bytes that look like letters fold as bytes",
         {"\x83" "A" "\x83" "a", "\x83" "a" "\x83" "A", "\x83" "a" "\x83" "a", "\x83" "B"}},
        {"equal names, every copy kept", {"same", "same", "SAME2", "same2", "same2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(sortedByNameLess(c.sorted), c.sorted); // the row agrees with the order rule itself
        EXPECT_EQ(sortedByGathering(Names(c.sorted.rbegin(), c.sorted.rend())), c.sorted);
        const Names many = amongMany(Names(c.sorted.rbegin(), c.sorted.rend()));
        EXPECT_EQ(sortedByGathering(many), sortedByNameLess(many));
    }
}

// Random names built to collide: few letters in both cases, high bytes,
// shared starts of up to twenty bytes, every length up to 33.
Names randomNames(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    const std::string alphabet = std::string("aAbBzZ09._-~") + "\x7F\x81\x83\x9F\xE0\xFC\xFF";
    const std::string starts[] = {"", "text3168", "TEXT3168", "abcdefghijklmnop", "ABCDEFGHIJKLMNOPQRST"};
    Names names;
    while (names.size() < count) {
        std::string name = starts[random() % std::size(starts)];
        const std::size_t more = random() % 14;
        for (std::size_t i = 0; i < more; ++i)
            name += alphabet[random() % alphabet.size()];
        if (name.empty())
            continue;
        names.push_back(name);
        if (random() % 8 == 0)
            names.push_back(name); // a name twice, as two patterns list it
    }
    return names;
}

TEST(SortedNames, RandomNamesSortAsNameLessOrdersThem)
{
    for (const std::size_t count : {2u, 50u, 255u, 256u, 3000u, 20000u, 70000u}) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(testing::Message() << count << " names, seed " << seed);
            const Names names = randomNames(count, seed);
            EXPECT_EQ(sortedByGathering(names), sortedByNameLess(names));
        }
    }
}

TEST(SortedNames, CopiesAndTakingEmptiesTheGathering)
{
    SortedNames gathering;
    EXPECT_TRUE(gathering.take().empty());
    gathering.add("b", 2);
    gathering.add("A");
    gathering.add("skipped", 0);
    EXPECT_EQ(gathering.take(), (std::vector<ShortString>{"A", "b", "b"}));
    EXPECT_TRUE(gathering.take().empty());
    gathering.add("c");
    EXPECT_EQ(gathering.take(), (std::vector<ShortString>{"c"}));
}

} // namespace
} // namespace merivand
