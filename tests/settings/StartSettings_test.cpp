/*
 * Checks when readStartSettings turns `desktop` on, for small texts, for a path that names no
 * file, for the shipped example and for a file the shipped script has just made. The key counts
 * only in the View section and only as a number other than 0.
 */
#include "settings/StartSettings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace merivand {
namespace {

TEST(StartSettings, DesktopIsOnOnlyWhenTheKeySaysSo)
{
    struct Case {
        const char* content;
        bool desktop;
    };
    // Names match in any case and blanks around "=" are dropped, so "desktop = 2" under [view] is
    // on.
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

// The shipped files, read as they are: off in the example, on in the file
// that scripts/settings-file.sh makes for a new user.
TEST(StartSettings, DesktopIsOffInTheExampleAndOnForANewUser)
{
    const std::string source = MERIVAND_SOURCE_DIR;
    EXPECT_FALSE(readStartSettings(source + "/examples/merivand.INI").desktop);
    // Off is also what a file without the section gives, so the header line is looked for in the
    // text.
    EXPECT_NE(test::readFile(source + "/examples/merivand.INI").find("\n[View]\n"), std::string::npos);

    test::TempDir home;
    const std::string settings = home.file("merivand.INI");
    // The shell inherits the caller's environment, so XDG_DATA_HOME is taken out; left in, it
    // would send the data folder outside `home`.
    const std::string command = "env -u XDG_DATA_HOME HOME='" + home.path() + "' bash '" + source +
                                "/scripts/settings-file.sh' '" + settings + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(readStartSettings(settings).desktop);
}

} // namespace
} // namespace merivand
