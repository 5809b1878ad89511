#include "platform/CodePage.h"
#include "settings/SettingsFileName.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>

namespace merivand {
namespace {

struct Case {
    std::string executable;
    std::string expected;
};

// The names of the cases in the active code page, or in `page` when given.
void expectNames(const Case* begin, const Case* end, std::optional<CodePage> page = std::nullopt)
{
    for (const Case* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->executable);
        EXPECT_EQ(page ? settingsFileName(c->executable, *page) : settingsFileName(c->executable), c->expected);
    }
}

TEST(SettingsFileName, ReplacesTheExtensionOfTheLastName)
{
    const Case cases[] = {
        {"/a.b/prog", "/a.b/prog.INI"},
        {"/x/merivand.exe", "/x/merivand.INI"},
        {"/x/merivand", "/x/merivand.INI"},
        {"/dir/name.", "/dir/name.INI"},
        {"/dir/a.b.c", "/dir/a.b.INI"},
        {"/dir/.hidden", "/dir/.INI"},
        {"/a:b.c/prog", "/a:b.c/prog.INI"},
        {"/x/prog:alt", "/x/prog:alt.INI"},
        {"/x/prog.ini", "/x/prog.INI"},
        {"prog.exe", "prog.INI"},
        {"", ".INI"},
    };
    expectNames(std::begin(cases), std::end(cases));
}

// A host (UTF-8) name under the UTF-8 rule: "あ" is E3 81 82, whose 82 is
// a Shift JIS lead byte that would take the "." after it.
TEST(SettingsFileName, HostNameTakesTheRuleOfUtf8)
{
    const Case cases[] = {
        {"/x/\xE3\x81\x82.exe", "/x/\xE3\x81\x82.INI"},
        {"/r\xC3\xA9/prog", "/r\xC3\xA9/prog.INI"},
        {"/a.b/\xE3\x81\x82", "/a.b/\xE3\x81\x82.INI"},
    };
    expectNames(std::begin(cases), std::end(cases), CodePage::Utf8);
    EXPECT_EQ(settingsFileName("/x/\xE3\x81\x82.exe", CodePage::ShiftJis), "/x/\xE3\x81\x82.exe.INI");
}

TEST(SettingsFileName, SecondByteOfDoubleByteCharacterIsNoDelimiter)
{
    const CodePage saved = activeCodePage();
    setActiveCodePage(CodePage::ShiftJis);
    const Case cases[] = {
        // "ソ" ends in 0x5C, "―" too.
        {"/x/\x83\x5C.exe", "/x/\x83\x5C.INI"},
        {"/x/\x81\x5C", "/x/\x81\x5C.INI"},
        // A second byte 0x2E is not a dot, so nothing is cut.
        {"/x/prog\x81\x2E", "/x/prog\x81\x2E.INI"},
        {"/x.y/prog\x81\x2E", "/x.y/prog\x81\x2E.INI"},
        // "日本.exe" in a directory "a.b".
        {"/a.b/\x93\xFA\x96\x7B.exe", "/a.b/\x93\xFA\x96\x7B.INI"},
    };
    expectNames(std::begin(cases), std::end(cases));
    setActiveCodePage(saved);
}

TEST(SettingsFileName, Utf8CodePageHasNoDoubleByteCharacters)
{
    const CodePage saved = activeCodePage();
    setActiveCodePage(CodePage::Utf8);
    const Case cases[] = {
        {"/x/prog\x81\x2E", "/x/prog\x81.INI"},
        {"/x/\xE6\x97\xA5.exe", "/x/\xE6\x97\xA5.INI"},
    };
    expectNames(std::begin(cases), std::end(cases));
    setActiveCodePage(saved);
}

TEST(SettingsFileName, LongPathsAreNotCut)
{
    const std::string directory = "/" + std::string(200, 'd');
    EXPECT_EQ(settingsFileName(directory + "/merivand.exe"), directory + "/merivand.INI");
}

} // namespace
} // namespace merivand
