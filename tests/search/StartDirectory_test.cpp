#include "search/StartDirectory.h"

#include <gtest/gtest.h>

namespace merivand {
namespace {

TEST(StartDirectory, TheCommandLinesDirectoryKeepsTheMaskOfDefaultDir)
{
    struct Case {
        const char* defaultDir;
        const char* directory;
        const char* text;
    };
    const Case cases[] = {
        {"Error", "/arg", "/arg"},
        {"/home/u", "/arg", "/arg"},
        {"/src/*.c", "/arg", "/arg/*.c"},
        {"/src/*.c;*.h", "/arg/", "/arg/*.c;*.h"},
        {"*.TXT", "/", "/*.TXT"},
        {"/src/a?.txt", "/arg", "/arg/a?.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defaultDir);
        EXPECT_EQ(startDirectoryText(c.defaultDir, c.directory), c.text);
    }
}

} // namespace
} // namespace merivand
