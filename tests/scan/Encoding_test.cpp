#include "scan/Encoding.h"

#include "scan/SearchRules.h"

#include <gtest/gtest.h>

#include <string>

namespace merivand {
namespace {

// Each encoding described once: how it converts, how it is searched, how
// the pattern engine reads what is searched, and its characters.
TEST(Encoding, DescribesEachEncodingOnce)
{
    const struct {
        FileEncoding id;
        std::string converter;
        bool natively;
        bool utf8Searched;
        FileEncoding pattern;
        std::string character; // one character of its own, with a byte after it
    } cases[] = {
        {FileEncoding::ShiftJis, "CP932", true, false, FileEncoding::ShiftJis, "\x95\x5C" "a"},
        {FileEncoding::Utf8, "UTF-8", true, true, FileEncoding::Utf8, "\xE3\x83\x95" "a"},
        {FileEncoding::EucJp, "EUC-JP-MS", false, true, FileEncoding::Utf8, "\xA5\xD5" "a"},
        {FileEncoding::Utf16Le, "UTF-16LE", false, true, FileEncoding::Utf8, std::string("\xD5\x30" "a", 3)},
        {FileEncoding::Utf16Be, "UTF-16BE", false, true, FileEncoding::Utf8, std::string("\x30\xD5" "a", 3)},
    };
    for (const auto& c : cases) {
        const Encoding encoding(c.id);
        SCOPED_TRACE(c.converter);
        ASSERT_NE(encoding.converterName(), nullptr);
        EXPECT_EQ(std::string(encoding.converterName()), c.converter);
        EXPECT_EQ(encoding.searchedNatively(), c.natively);
        EXPECT_EQ(encoding.searchesUtf8(), c.utf8Searched);
        EXPECT_EQ(encoding.patternEncoding(), c.pattern);
        EXPECT_EQ(encoding.characterLength(c.character), c.character.size() - 1);
        // An ASCII byte is a character of its own, but in UTF-16's code units.
        EXPECT_EQ(encoding.characterLength("ab"), c.converter.starts_with("UTF-16") ? 2u : 1u);
    }
    EXPECT_EQ(Encoding(FileEncoding::AsIs).converterName(), nullptr);
}

// The rules carry the program's code page as its descriptor.
TEST(Encoding, TheRulesCarryTheProgramsOwn)
{
    EXPECT_EQ(SearchRules{}.encoding, Encoding::shiftJis());
    EXPECT_EQ(SearchRules{.encoding = Encoding::utf8()}.encoding, Encoding::utf8());
    // Boundaries of the bytes searched: 表 takes its second byte, "\".
    EXPECT_FALSE(Encoding::shiftJis().isBoundary("\x95\x5C", 1));
    EXPECT_TRUE(Encoding::utf8().isBoundary("\x95\x5C", 1));
}

} // namespace
} // namespace merivand
