/*
 * Checks that upperCase and upperByte raise the bytes a to z and leave the others, without regard
 * to characters: a Shift JIS second byte in that range changes too, which turns テ into ウ.
 */
#include "scan/UpperCase.h"

#include <gtest/gtest.h>

#include <string>

namespace merivand {
namespace {

using namespace std::string_literals;

TEST(UpperCase, LowersOnlyAToZ)
{
    struct {
        std::string in;
        std::string expected;
    } cases[] = {
        {"abcxyz", "ABCXYZ"},
        {"ABC", "ABC"},
        {"`a{z@[", "`A{Z@["},            // the neighbours of a-z stay
        {"\x83\x65", "\x83\x45"},         // テ becomes ウ
        {"\x83\x63", "\x83\x43"},         // ツ becomes イ
        {"\x82\xa0\xe0\xff", "\x82\xa0\xe0\xff"}, // bytes above 0x7F stay
        {"a\r\n\x1a", "A\r\n\x1a"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(upperCase(ShortString(c.in)).bytes(), c.expected);
    }
}

TEST(UpperCase, EveryByte)
{
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        // 0x7A becomes 0x5A, while 0x60 and 0x7B, just outside the range, stay.
        int expected = (b >= 0x61 && b <= 0x7A) ? b - 0x20 : b;
        EXPECT_EQ(upperByte(static_cast<unsigned char>(b)), expected);
    }
}

} // namespace
} // namespace merivand
