#include "scan/CharacterFold.h"

#include "scan/EncodingConverter.h"

#include <gtest/gtest.h>

#include <string>

namespace merivand {
namespace {

// The one code point of `utf8`, else 0.
char32_t onlyCode(const std::string& utf8)
{
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(utf8[i])); };
    if (utf8.size() == 2 && (byte(0) & 0xE0) == 0xC0)
        return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    if (utf8.size() == 3 && (byte(0) & 0xF0) == 0xE0)
        return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    return 0;
}

// Every pair of the Shift JIS rows the fold reads as code points has the
// code point the converter gives it; a pair it refuses is a key of its own.
TEST(CharacterFold, ReadsShiftJisPairsAsTheConverterDoes)
{
    const CharacterFold plain({.utf8 = false});
    EncodingConverter toUtf8(FileEncoding::ShiftJis, FileEncoding::Utf8);
    int decoded = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!shiftJisLeadDecoded(static_cast<unsigned char>(lead)))
            continue;
        for (int second = 0x40; second <= 0xFC; ++second) {
            if (second == 0x7F)
                continue;
            const std::string pair{static_cast<char>(lead), static_cast<char>(second)};
            const std::optional<std::string> utf8 = toUtf8.convertExactly(pair);
            const char32_t code = utf8 ? onlyCode(*utf8) : 0;
            const CharacterFold::Folded one = plain.at(pair);
            EXPECT_EQ(one.size, 2u);
            if (code != 0) {
                EXPECT_EQ(one.key, code) << std::hex << lead << " " << second;
                ++decoded;
            } else {
                EXPECT_GE(one.key, 0x80000000u) << std::hex << lead << " " << second;
            }
        }
    }
    EXPECT_GT(decoded, 1000);
}

} // namespace
} // namespace merivand
