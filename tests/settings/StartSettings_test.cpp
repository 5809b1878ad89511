#include "settings/StartSettings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace merivand {
namespace {

TEST(StartSettings, DesktopIsOnOnlyWhenTheKeySaysSo)
{
    struct Case {
        const char* content;
        bool desktop;
    };
    const Case cases[] = {
        {"", false},
        {"[View]\r\n", false},
        {"[View]\r\nDesktop=0\r\n", false},
        {"[View]\r\nDesktop=1\r\n", true},
        {"[view]\r\ndesktop = 2\r\n", true},
        {"[View]\r\nDesktop=yes\r\n", false}, // not a number: the default
        {"[Default]\r\nDesktop=1\r\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        test::TempDir dir;
        test::writeFile(dir.file("merivand.INI"), c.content);
        EXPECT_EQ(readStartSettings(dir.file("merivand.INI")).desktop, c.desktop);
    }
    EXPECT_FALSE(readStartSettings("/nonexistent/merivand.INI").desktop);
}

} // namespace
} // namespace merivand
