// merivand-grep's exit status and its messages.
#include "ToolRun.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace merivand {
namespace {

using test::grepProgram;
using test::runTool;

TEST(GrepExitStatus, IsZeroForAHitOneForNoneTwoForAnError)
{
    test::TempDir dir;
    test::writeFile(dir.file("a.txt"), "alpha\nbeta\n");
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string err; // how the message begins
    } cases[] = {
        {{"beta", "a.txt"}, 0, ""},
        {{"gamma", "a.txt"}, 1, ""},
        {{"gamma"}, 1, ""},
        {{"beta", "missing.txt"}, 2, "merivand-grep: missing.txt: No such file or directory\n"},
        {{"beta", "missing.txt", "a.txt"}, 2, "merivand-grep: missing.txt: No such file or directory\n"},
        {{"be(ta", "a.txt"}, 2, "merivand-grep: "},
        {{"-F", "be(ta", "a.txt"}, 1, ""},
        {{"-F", "", "a.txt"}, 0, ""},
        {{"", "a.txt"}, 0, ""},
        {{"--frobnicate", "beta"}, 2, "merivand-grep: unknown option --frobnicate\n"},
        {{}, 2, "merivand-grep: no PATTERN given\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        std::vector<std::string> argv{grepProgram()};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const test::ToolResult result = runTool(argv, dir.path());
        EXPECT_EQ(result.status, c.status);
        // Only as many bytes as the row gives are compared, so for "be(ta" any wording may follow
        // "merivand-grep: ".
        EXPECT_EQ(result.err.substr(0, c.err.size()), c.err);
        // An empty beginning matches every message, so rows that expect silence need this second
        // check.
        if (c.err.empty()) {
            EXPECT_EQ(result.err, "");
        }
    }
}

// A missing PATH stops nothing: the other PATHs are searched.
TEST(GrepExitStatus, SearchesTheOtherPathsAfterAMissingOne)
{
    test::TempDir dir;
    test::writeFile(dir.file("a.txt"), "alpha\nbeta\n");
    // The missing PATH comes first, so the hit can only be printed if the search goes on after the
    // failure.
    const test::ToolResult result = runTool({grepProgram(), "beta", "missing.txt", "a.txt"}, dir.path());
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "a.txt:2:beta\n");
}

// "-" is the standard input, as with grep.
TEST(GrepExitStatus, ReadsTheStandardInputForADash)
{
    test::TempDir dir;
    test::writeFile(dir.file("a.txt"), "alpha\nbeta\n");
    // The quotes keep a path with spaces one word for sh, which is needed here for the pipe.
    const std::string program = "'" + grepProgram() + "'";
    // A single input is printed without a name; with a second one each line gets its own,
    // "(standard input)" for the dash.
    EXPECT_EQ(runTool({"sh", "-c", "printf 'x\\nbeta\\n' | " + program + " beta -"}, dir.path()).out, "2:beta\n");
    EXPECT_EQ(runTool({"sh", "-c", "printf 'beta\\n' | " + program + " beta - a.txt"}, dir.path()).out,
        "(standard input):1:beta\na.txt:2:beta\n");
}

TEST(GrepExitStatus, PrintsHelpAndVersion)
{
    const test::ToolResult help = runTool({grepProgram(), "--help"});
    EXPECT_EQ(help.status, 0);
    // Searching backwards from position 0 can only match at the very start, so 0 means the text
    // begins so; what follows is left open.
    EXPECT_EQ(help.out.rfind("Usage: merivand-grep [OPTIONS] PATTERN [PATH...]\n", 0), 0u);
    const test::ToolResult version = runTool({grepProgram(), "--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("merivand-grep ", 0), 0u);
}

} // namespace
} // namespace merivand
