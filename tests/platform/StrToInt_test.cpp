/*
 * Checks the conversion of decimal and "$" hexadecimal text to 32-bit integers, and the cut to a
 * signed 16-bit value. Each text goes through both forms of the conversion: tryStrToInt answers
 * with an empty optional where strToInt throws, and they must agree on what is accepted.
 */
#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/StrToInt.h"

#include <gtest/gtest.h>

namespace merivand {
namespace {

TEST(StrToInt, AcceptsDecimalAndHex)
{
    // Hex digits give the 32-bit pattern, and the sign is applied afterwards: $FFFFFFFF is -1, so
    // -$FFFFFFFF is 1.
    struct Case {
        std::string text;
        std::int32_t expected;
    } const cases[] = {
        {"0", 0},
        {"7", 7},
        {" 7", 7},
        {"   -12", -12},
        {"+5", 5},
        {"-0", 0},
        {"007", 7},
        {"000000000000000000000042", 42},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"$10", 16},
        {"+$10", 16},
        {"-$1", -1},
        {"$ff", 255},
        {"$aBcD", 0xABCD},
        {"$7FFFFFFF", 2147483647},
        {"$80000000", INT32_MIN},
        {"-$80000000", INT32_MIN}, // negating the most negative value keeps it
        {"$FFFFFFFF", -1},
        {"-$FFFFFFFF", 1},
        {"$00000001", 1},
        {" $1", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tryStrToInt(c.text), c.expected);
        EXPECT_EQ(strToInt(c.text), c.expected);
    }
}

TEST(StrToInt, RefusesEverythingElse)
{
    // Hex is limited to eight digits, counting leading zeros, so "$000000001" is refused although
    // its value is 1. Decimal has no such limit.
    const std::string cases[] = {
        "",
        " ",
        "-",
        "+",
        "$",
        "-$",
        "7 ",       // nothing may follow
        "7x",
        "16abc",
        "1 2",
        "- 1",      // no space after the sign
        "+-1",
        "--1",
        "2147483648",
        "-2147483649",
        "99999999999999999999",
        "$100000000", // nine digits
        "$000000001",
        "$G",
        "$-1",
        "0x10",       // only the settings read knows "0x"
        "\t7",        // only spaces are skipped
        "\xEF\xBC\x91", // a full-width digit one
        "\x82\x50",     // the same in Shift JIS
        std::string("1\0", 2),
    };
    for (const auto& text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(tryStrToInt(text).has_value());
        try {
            strToInt(text);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.message(), "'" + text + "'" + programText(" は整数ではありません"));
        }
    }
}

TEST(StrToInt, Low16TakesTheLowBitsAsSigned)
{
    // 99999 is 0x1869F; its low 16 bits, 0x869F, are 34463, which as a signed value is 34463 -
    // 65536 = -31073.
    struct Case {
        std::int32_t value;
        std::int16_t expected;
    } const cases[] = {
        {0, 0}, {16, 16}, {32767, 32767}, {32768, -32768}, {65535, -1},
        {65536, 0}, {99999, -31073}, {-1, -1}, {INT32_MIN, 0}, {INT32_MAX, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(low16(c.value), c.expected);
    }
}

} // namespace
} // namespace merivand
