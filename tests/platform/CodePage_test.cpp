#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace merivand {
namespace {

// Puts the process-wide code page back after a test that changes it.
class CodePageTest : public ::testing::Test {
protected:
    // Restoring in the destructor also covers a test that stops early at a failed ASSERT.
    ~CodePageTest() override { setActiveCodePage(saved_); }

private:
    // Read while the fixture is constructed, so before a test body can change the code page.
    CodePage saved_ = activeCodePage();
};

using CodePageShiftJis = CodePageTest;
using CodePageUtf8 = CodePageTest;

// "日本語" and "ソ" (whose second byte is 0x5C) in both encodings.
constexpr const char* kNihongoSjis = "\x93\xFA\x96\x7B\x8C\xEA";
constexpr const char* kNihongoUtf8 = "日本語";

TEST_F(CodePageShiftJis, IsTheDefault)
{
    EXPECT_EQ(activeCodePage(), CodePage::ShiftJis);
}

// Of these numbers just 65001 selects UTF-8; unknown, zero and negative ones fall back to Shift
// JIS instead of failing.
TEST_F(CodePageShiftJis, NumbersSelectTheCodePage)
{
    struct Case {
        long number;
        CodePage expected;
    } const cases[] = {
        {65001, CodePage::Utf8}, {932, CodePage::ShiftJis}, {0, CodePage::ShiftJis},
        {1252, CodePage::ShiftJis}, {-1, CodePage::ShiftJis},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(codePageFromNumber(c.number), c.expected);
    }
}

// The cases sit on both sides of each bound of the two lead ranges, 0x81 to 0x9F and 0xE0 to 0xFC.
// Between them lie single-byte half-width katakana such as 0xB1.
TEST_F(CodePageShiftJis, LeadBytes)
{
    struct Case {
        unsigned char byte;
        bool lead;
    } const cases[] = {
        {0x00, false}, {0x41, false}, {0x5C, false}, {0x80, false}, {0x81, true},  {0x9F, true},
        {0xA0, false}, {0xB1, false}, {0xDF, false}, {0xE0, true},  {0xFC, true},  {0xFD, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(isLeadByte(c.byte), c.lead);
    }
}

// A pair that is well formed but unassigned is consumed whole, so 0x85 0x40 gives one mark and the
// "z" survives. After 0x81 a space cannot be a second byte, so the lead alone is replaced and the
// space is kept.
TEST_F(CodePageShiftJis, DisplayShowsTextAndReplacesWhatDoesNotDecode)
{
    struct Case {
        std::string bytes;
        std::string utf8;
    } const cases[] = {
        {"", ""},
        {"abc\\~", "abc\\~"},
        {kNihongoSjis, kNihongoUtf8},
        {"\x83\x5C", "ソ"},
        {"\xB1\xB2", "ｱｲ"},               // half-width katakana
        {"\x80", "\uFFFD"},               // no character
        {"a\x81", "a\uFFFD"},             // a lead byte cut off by the end
        {"\x81 x", "\uFFFD x"},           // a lead byte without a second byte
        {"\x85\x40z", "\uFFFDz"},         // a pair without a character: one mark
        {"\xFF\x93\xFA", "\uFFFD日"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(toDisplayUtf8(c.bytes), c.utf8);
    }
}

// One question mark stands for a whole character, not for each byte: the four UTF-8 bytes of the
// emoji become a single "?".
TEST_F(CodePageShiftJis, TypedTextWithoutShiftJisFormBecomesQuestionMark)
{
    struct Case {
        std::string utf8;
        std::string bytes;
    } const cases[] = {
        {"", ""},
        {kNihongoUtf8, kNihongoSjis},
        {"a😀b", "a?b"},
        {"é", "?"},
        {"\xFF" "a", "?a"}, // not UTF-8 at all
        {"①", "\x87\x40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(fromDisplayUtf8(c.utf8), c.bytes);
    }
}

TEST_F(CodePageShiftJis, HostNamesRoundTripExactly)
{
    const std::string names[] = {"", "plain.txt", "/tmp/" + std::string(kNihongoUtf8) + ".TXT", "ソース/表示",
                                 "ｱｲｳ", "―", "①", "～"};
    for (const auto& hostName : names) {
        SCOPED_TRACE(hostName);
        const auto program = fromHostName(hostName);
        ASSERT_TRUE(program.has_value());
        EXPECT_EQ(toHostName(*program), hostName);
    }
    // A round trip alone would also pass if both directions left the bytes unchanged, so the
    // actual Shift JIS form is checked too.
    EXPECT_EQ(fromHostName(kNihongoUtf8), std::string(kNihongoSjis));
}

// A name is accepted only if converting it back gives the very same name; otherwise the program
// would go on to use a different file. A NUL is refused as well, since a host path ends there.
TEST_F(CodePageShiftJis, HostNamesWithoutExactFormAreRefused)
{
    const std::string names[] = {
        "😀.txt",
        "café",
        "¥",              // would become 0x5C, which reads back as "\"
        "〜",             // would come back as "～"
        "—",              // would come back as "―"
        "\xFF\xFE",       // not UTF-8
        std::string("a\0b", 3),
    };
    for (const auto& hostName : names) {
        SCOPED_TRACE(hostName);
        EXPECT_FALSE(fromHostName(hostName).has_value());
    }
}

TEST_F(CodePageShiftJis, ProgramBytesThatDoNotDecodeHaveNoHostName)
{
    const std::string names[] = {"\x80", "abc\x81", "\x85\x40", std::string("a\0b", 3)};
    for (const auto& bytes : names) {
        SCOPED_TRACE(bytes);
        EXPECT_FALSE(toHostName(bytes).has_value());
    }
    EXPECT_EQ(toHostName(kNihongoSjis), std::string(kNihongoUtf8));
}

TEST_F(CodePageShiftJis, ProgramTextIsShiftJis)
{
    EXPECT_EQ(programText("日本語"), kNihongoSjis);
    EXPECT_EQ(programText("Merivand"), "Merivand");
}

TEST_F(CodePageShiftJis, ConversionsRepeatTheSameResult)
{
    // The cached converters must start afresh every time, after a failure too.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // A lone 0x93 stops in the middle of a character. If that state were kept, the first byte
        // of the next conversion would be taken as its second byte.
        EXPECT_FALSE(toHostName("\x93").has_value());
        EXPECT_EQ(toHostName(kNihongoSjis), std::string(kNihongoUtf8));
        EXPECT_EQ(toDisplayUtf8("\x81"), "\uFFFD");
        EXPECT_EQ(toDisplayUtf8(kNihongoSjis), kNihongoUtf8);
    }
}

// The input is 12000 bytes of Shift JIS and 18000 of UTF-8, so a fixed or wrongly grown output
// buffer would show.
TEST_F(CodePageShiftJis, LongTextConvertsWhole)
{
    std::string bytes;
    std::string utf8;
    for (int i = 0; i < 2000; ++i) {
        bytes += kNihongoSjis;
        utf8 += kNihongoUtf8;
    }
    EXPECT_EQ(toDisplayUtf8(bytes), utf8);
    EXPECT_EQ(fromDisplayUtf8(utf8), bytes);
}

// The characters a search string may hold: Shift JIS has no form for an
// accented letter, Hangul, a kanji outside JIS X 0208 and its extensions,
// an emoji; "¥" it holds as 0x5C.  UTF-8 holds every character.
TEST_F(CodePageTest, TheFirstCharacterWithoutAFormIsNamed)
{
    struct Case {
        const char* text;
        const char* shiftJis; // the character named in Shift JIS, or nullptr
    } const cases[] = {
        {"", nullptr},
        {"find me", nullptr},
        {"ファイル 日本語 ①", nullptr},
        {"\u00a51000 \u203e", nullptr},
        {"caf\u00e9", "\u00e9"},
        {"\ud55c\uad6d\uc5b4", "\ud55c"},
        {"\U00020bb7\u91ce\u5bb6", "\U00020bb7"},
        {"ok \U0001f600 \u00e9", "\U0001f600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        setActiveCodePage(CodePage::ShiftJis);
        EXPECT_EQ(firstCharacterWithoutForm(c.text), c.shiftJis ? std::optional<std::string>(c.shiftJis) : std::nullopt);
        // A text without one converts back from its bytes whole.
        if (!c.shiftJis && std::string_view(c.text).find("\u00a5") == std::string_view::npos) {
            EXPECT_EQ(toDisplayUtf8(fromDisplayUtf8(c.text)), c.text);
        }
        setActiveCodePage(CodePage::Utf8);
        EXPECT_EQ(firstCharacterWithoutForm(c.text), std::nullopt);
    }
}

// Names pass through unchecked here, even the ill-formed 0xFF 0xFE; of these inputs only the one
// with a NUL has no host name.
TEST_F(CodePageUtf8, IsIdentityForNamesAndText)
{
    setActiveCodePage(CodePage::Utf8);
    const std::string names[] = {"", kNihongoUtf8, "😀.txt", "¥", "\xFF\xFE"};
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(toHostName(name), name);
        EXPECT_EQ(fromHostName(name), name);
    }
    EXPECT_FALSE(toHostName(std::string("a\0b", 3)).has_value());
    EXPECT_EQ(programText("日本語"), kNihongoUtf8);
    EXPECT_EQ(fromDisplayUtf8("日本語😀"), "日本語😀");
}

// Each ill-formed byte gets its own mark, unlike an unassigned Shift JIS pair. In the last case
// 0x93 0xFA 0x96 give three marks, 0x7B is a plain "{", and 0x8C 0xEA give two more.
TEST_F(CodePageUtf8, DisplayReplacesIllFormedBytes)
{
    setActiveCodePage(CodePage::Utf8);
    struct Case {
        std::string bytes;
        std::string utf8;
    } const cases[] = {
        {kNihongoUtf8, kNihongoUtf8},
        {"\xFF", "\uFFFD"},
        {"a\xE6\x97", "a\uFFFD\uFFFD"},   // cut-off sequence
        {"\xC0\xAF", "\uFFFD\uFFFD"},     // overlong "/"
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"}, // surrogate
        {kNihongoSjis, "\uFFFD\uFFFD\uFFFD{\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(toDisplayUtf8(c.bytes), c.utf8);
    }
}

// These bytes would all be lead bytes in Shift JIS, and 0xE6 even starts a UTF-8 sequence, yet
// none counts as one here.
TEST_F(CodePageUtf8, HasNoLeadBytes)
{
    setActiveCodePage(CodePage::Utf8);
    for (unsigned byte : {0x81u, 0x9Fu, 0xE0u, 0xE6u, 0xFCu})
        EXPECT_FALSE(isLeadByte(static_cast<unsigned char>(byte))) << byte;
}

} // namespace
} // namespace merivand
