// Shift JIS to UTF-8 by table gives what iconv gives, replacements and all.
#include "scan/ShiftJisTable.h"

#include "scan/EncodingConverter.h"
#include "support/DebianSamples.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace merivand {
namespace {

// `text` converted by iconv alone: EncodingConverter's stream, one call.
std::string byIconv(std::string_view text)
{
    EncodingConverter converter(FileEncoding::ShiftJis, FileEncoding::Utf8);
    std::string out(text.size() * 4 + 16, '\0');
    const char* in = text.data();
    std::size_t inSize = text.size();
    char* to = out.data();
    std::size_t toSize = out.size();
    converter.convertStream(in, inSize, to, toSize, "?", true);
    EXPECT_EQ(inSize, 0u);
    out.resize(static_cast<std::size_t>(to - out.data()));
    return out;
}

std::string byTable(std::string_view text)
{
    std::string out;
    ShiftJisTable::get()->convert(text, "?", out);
    return out;
}

TEST(ShiftJisTable, ConvertsTheTutorAsIconvDoes)
{
    ASSERT_NE(ShiftJisTable::get(), nullptr);
    const std::string tutor = test::readFile(test::vimTutor("sjis"));
    EXPECT_EQ(byTable(tutor), test::readFile(test::vimTutor("utf-8")));
    EXPECT_EQ(byTable(tutor), byIconv(tutor));
}

// Every pair of bytes, and random bytes weighted to lead bytes: what does
// not convert (an unassigned code, a lead byte without its second byte, one
// cut off at the end) is replaced as iconv's stream replaces it.
TEST(ShiftJisTable, ReplacesWhatDoesNotConvertAsIconvDoes)
{
    std::string pairs;
    for (unsigned lead = 0; lead < 256; ++lead) {
        for (unsigned second = 0; second < 256; ++second) {
            const std::string two{static_cast<char>(lead), static_cast<char>(second), 'a'};
            pairs += two;
            ASSERT_EQ(byTable(two), byIconv(two)) << lead << " " << second;
        }
    }
    EXPECT_EQ(byTable(pairs), byIconv(pairs));
    std::mt19937 random(7);
    const char bytes[] = {'\x81', '\x82', '\x83', '\x85', '\x9f', '\xa0', '\xb1', '\xe0', '\xef', '\xfc', '\xfd', '\xff',
        '\x80', '\x40', '\x7f', 'a', '\n', '\0'};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof bytes - 1);
    for (int round = 0; round < 2000; ++round) {
        std::string text(round % 17, ' ');
        for (char& byte : text)
            byte = bytes[pick(random)];
        ASSERT_EQ(byTable(text), byIconv(text)) << testing::PrintToString(text);
    }
}

// A text is known exactly when it converts and iconv writes it back as
// the same bytes: the table says so of every pair (CP932's second codes of
// one character, the NEC and IBM kanji, are not), and of the tutor.
TEST(ShiftJisTable, ConvertsReversiblyWhatIconvWritesBack)
{
    const auto byIconvReversibly = [](std::string_view text) -> std::optional<std::string> {
        std::optional<std::string> forward = EncodingConverter(FileEncoding::ShiftJis, FileEncoding::Utf8)
                                                 .convertExactly(text);
        if (forward && EncodingConverter(FileEncoding::Utf8, FileEncoding::ShiftJis).convertExactly(*forward) != text)
            return std::nullopt;
        return forward;
    };
    const auto byTableReversibly = [](std::string_view text) -> std::optional<std::string> {
        std::string out;
        if (!ShiftJisTable::get()->convertReversibly(text, out))
            return std::nullopt;
        return out;
    };
    int refused = 0, irreversible = 0;
    for (unsigned lead = 0; lead < 256; ++lead) {
        for (unsigned second = 0; second < 256; ++second) {
            const std::string two{'a', static_cast<char>(lead), static_cast<char>(second), 'b'};
            const std::optional<std::string> expected = byIconvReversibly(two);
            ASSERT_EQ(byTableReversibly(two), expected) << lead << " " << second;
            refused += !expected;
            irreversible += !expected && EncodingConverter(FileEncoding::ShiftJis, FileEncoding::Utf8)
                                             .convertExactly(two).has_value();
        }
    }
    EXPECT_GT(irreversible, 300); // the NEC selected IBM extensions and the IBM extensions' twins
    EXPECT_GT(refused, irreversible);
    const std::string tutor = test::readFile(test::vimTutor("sjis"));
    EXPECT_EQ(byTableReversibly(tutor), test::readFile(test::vimTutor("utf-8")));
    EXPECT_EQ(EncodingConverter(FileEncoding::ShiftJis, FileEncoding::Utf8).convertReversibly(tutor + "\xED\x40"),
        std::nullopt);
}

} // namespace
} // namespace merivand
