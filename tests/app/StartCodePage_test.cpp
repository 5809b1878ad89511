#include "app/StartCodePage.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace merivand {
namespace {

// The code page's file is named by the one settings-file name rule: a ":"
// ends an extension as a "/" does.
TEST(StartCodePage, HostSettingsPathReplacesTheExtension)
{
    setActiveCodePage(CodePage::ShiftJis); // as at start
    struct Case {
        const char* executable;
        const char* expected;
    };
    const Case cases[] = {
        {"/usr/bin/merivand", "/usr/bin/merivand.INI"},
        {"/opt/m/merivand.bin", "/opt/m/merivand.INI"},
        {"/opt/m.d/merivand", "/opt/m.d/merivand.INI"},
        {"/opt/m/a.b.c", "/opt/m/a.b.INI"},
        {"/opt/検索/merivand", "/opt/検索/merivand.INI"},
        {"/a/prog.v1:2", "/a/prog.v1:2.INI"},
        {"/a/prog:v1.2", "/a/prog:v1.INI"},
        {"/a/表.exe", "/a/表.INI"},
        // No Shift JIS form for "é" or "😀": the rule goes by the host's name.
        {"/home/josé/bin/merivand", "/home/josé/bin/merivand.INI"},
        {"/home/josé/あ.bin", "/home/josé/あ.INI"},
        {"/opt/😀.d/prog", "/opt/😀.d/prog.INI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.executable);
        EXPECT_EQ(hostSettingsPath(c.executable), c.expected);
    }
}

TEST(StartCodePage, ReadsDefaultCodePageFromTheSettingsFile)
{
    struct Case {
        const char* settings; // nullptr: no settings file
        CodePage expected;
    };
    const Case cases[] = {
        {nullptr, CodePage::ShiftJis},
        {"[Default]\nDefaultDir=/x\n", CodePage::ShiftJis},
        {"[Default]\nCodePage=65001\n", CodePage::Utf8},
        {"[default]\ncodepage = 65001\n", CodePage::Utf8},
        {"[Default]\nCodePage=0xFDE9\n", CodePage::Utf8},
        {"[Default]\nCodePage=932\n", CodePage::ShiftJis},
        {"[Default]\nCodePage=utf-8\n", CodePage::ShiftJis},
        {"[Default]\nCodePage=\n", CodePage::ShiftJis},
        {"[Install]\nCodePage=65001\n", CodePage::ShiftJis},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings ? c.settings : "(none)");
        test::TempDir dir;
        if (c.settings)
            test::writeFile(dir.file("merivand.INI"), c.settings);
        EXPECT_EQ(readStartCodePage(dir.file("merivand.INI")), c.expected);
    }
}

// With a ":" after the last ".", the code page comes from the same file as
// every other setting, never from the file a plain extension cut would name.
TEST(StartCodePage, ComesFromTheFileTheNameRuleGives)
{
    test::TempDir dir;
    test::writeFile(dir.file("prog.INI"), "[Default]\r\nCodePage=65001\r\n");
    test::writeFile(dir.file("prog.v1:2.INI"), "[Default]\r\nCodePage=932\r\n");
    const std::string settings = hostSettingsPath(dir.file("prog.v1:2"));
    EXPECT_EQ(settings, dir.file("prog.v1:2.INI"));
    EXPECT_EQ(readStartCodePage(settings), CodePage::ShiftJis);

    test::writeFile(dir.file("prog.v1:2.INI"), "[Default]\r\nCodePage=65001\r\n");
    EXPECT_EQ(readStartCodePage(hostSettingsPath(dir.file("prog.v1:2"))), CodePage::Utf8);
}

// An executable in a directory whose name has no Shift JIS form finds the
// settings file beside it.
TEST(StartCodePage, ComesFromBesideAnExecutableWithoutAProgramName)
{
    setActiveCodePage(CodePage::ShiftJis);
    test::TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("réglages").c_str(), 0755), 0);
    test::writeFile(dir.file("réglages/merivand.INI"), "[Default]\r\nCodePage=65001\r\n");
    EXPECT_EQ(readStartCodePage(hostSettingsPath(dir.file("réglages/merivand"))), CodePage::Utf8);
}

} // namespace
} // namespace merivand
