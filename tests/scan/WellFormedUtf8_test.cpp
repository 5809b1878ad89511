// Well-formed UTF-8 is what iconv converts from UTF-8 without an error,
// but for the code points beyond U+10FFFF that iconv takes and Unicode
// has not: those are refused too.
#include "scan/WellFormedUtf8.h"

#include "support/DebianSamples.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <random>

namespace merivand {
namespace {

// Whether iconv converts `text` from UTF-8 (to UCS-4) without an error,
// into code points up to U+10FFFF.
bool iconvTakes(std::string_view text)
{
    const iconv_t descriptor = ::iconv_open("UCS-4LE", "UTF-8");
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inSize = text.size();
    char* to = out.data();
    std::size_t toSize = out.size();
    bool taken = ::iconv(descriptor, &in, &inSize, &to, &toSize) != static_cast<std::size_t>(-1) && inSize == 0;
    ::iconv_close(descriptor);
    for (const char* point = out.data(); taken && point + 4 <= to; point += 4)
        taken = static_cast<unsigned char>(point[3]) == 0 && static_cast<unsigned char>(point[2]) <= 0x10;
    return taken;
}

TEST(WellFormedUtf8, TakesWhatIconvTakes)
{
    const struct {
        const char* what;
        std::string text;
        bool wellFormed;
    } cases[] = {
        {"ASCII", "plain text\n", true},
        {"the tutor", test::readFile(test::vimTutor("utf-8")), true},
        {"the last character", "\xF4\x8F\xBF\xBF", true},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
        {"a surrogate", "\xED\xA0\x80", false},
        {"the last before the surrogates", "\xED\x9F\xBF", true},
        {"an overlong slash", "\xC0\xAF", false},
        {"an overlong of three bytes", "\xE0\x9F\xBF", false},
        {"an overlong of four bytes", "\xF0\x8F\xBF\xBF", false},
        {"a cut character", "ab\xE3\x83", false},
        {"a lone continuation byte", "a\x80z", false},
        {"Shift JIS", "\x83t\x83@\x83" "C\x83\x8B", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isWellFormedUtf8(c.text), c.wellFormed) << c.what;
        EXPECT_EQ(iconvTakes(c.text), c.wellFormed) << c.what << " (iconv)";
        EXPECT_EQ(isWellFormedUtf8(c.text + "z"), c.wellFormed) << c.what;
    }
    // Every sequence of up to three bytes among those that matter, and
    // random text of them, read as iconv reads it.
    const unsigned char bytes[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0,
        0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFE, 0xFF};
    for (const unsigned char a : bytes)
        for (const unsigned char b : bytes)
            for (const unsigned char c : bytes) {
                const std::string text{static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)};
                ASSERT_EQ(isWellFormedUtf8(text), iconvTakes(text)) << testing::PrintToString(text);
            }
    std::mt19937 random(11);
    std::uniform_int_distribution<std::size_t> pick(0, sizeof bytes - 1);
    for (int round = 0; round < 20000; ++round) {
        std::string text(round % 13, ' ');
        for (char& byte : text)
            byte = static_cast<char>(bytes[pick(random)]);
        ASSERT_EQ(isWellFormedUtf8(text), iconvTakes(text)) << testing::PrintToString(text);
    }
}

} // namespace
} // namespace merivand
