#include "app/StartCodePage.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace merivand {
namespace {

TEST(StartCodePage, HostSettingsPathReplacesTheExtension)
{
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
        EXPECT_EQ(readStartCodePage(dir.file("merivand")), c.expected);
    }
}

} // namespace
} // namespace merivand
