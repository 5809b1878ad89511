// merivand-grep beside GNU grep (LC_ALL=C grep -rnI): the same hits on
// real trees, compared as sorted lines (merivand-grep prints in its walk's
// order, grep in the directories' own).
#include "ToolRun.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace merivand {
namespace {

using test::grepProgram;
using test::runTool;
using test::sortedLines;

// Both searched in `directory` with `options` (and no PATH: "." with its
// files named below it); each must find something.
void expectSameAsGrep(const std::string& directory, const std::vector<std::string>& options,
    const std::string& grepOptions = "-rnI")
{
    std::vector<std::string> ours{grepProgram()};
    std::vector<std::string> theirs{"grep", grepOptions};
    ours.insert(ours.end(), options.begin(), options.end());
    theirs.insert(theirs.end(), options.begin(), options.end());
    const test::ToolResult expected = runTool(theirs, directory);
    const test::ToolResult actual = runTool(ours, directory);
    ASSERT_EQ(expected.status, 0) << expected.err;
    EXPECT_EQ(actual.status, 0);
    // Its messages are grep's, after its own name.
    std::string expectedErr;
    for (const std::string& line : sortedLines(expected.err))
        expectedErr += (line.starts_with("grep: ") ? "merivand-" : "") + line + "\n";
    EXPECT_EQ(actual.err, expectedErr);
    const std::vector<std::string> expectedLines = sortedLines(expected.out);
    const std::vector<std::string> actualLines = sortedLines(actual.out);
    EXPECT_EQ(actualLines.size(), expectedLines.size());
    const auto [ourLine, theirLine] = std::mismatch(
        actualLines.begin(), actualLines.end(), expectedLines.begin(), expectedLines.end());
    if (ourLine != actualLines.end() || theirLine != expectedLines.end()) {
        ADD_FAILURE() << "first difference:\n  ours:   " << (ourLine != actualLines.end() ? *ourLine : "(none)")
                      << "\n  grep's: " << (theirLine != expectedLines.end() ? *theirLine : "(none)");
    }
}

TEST(GrepBesideGrep, FindsGrepsLinesInUsrInclude)
{
    const std::vector<std::vector<std::string>> cases{
        {"-F", "EINVAL"},
        {"-E", "struct [a-z_]+ \\{"},
        {"-E", "^#[[:space:]]*include <sys/"},
    };
    for (const auto& options : cases) {
        SCOPED_TRACE(testing::PrintToString(options));
        expectSameAsGrep("/usr/include", options);
    }
}

// Many of these hit lines are longer than 255 bytes: they are printed whole.
TEST(GrepBesideGrep, FindsGrepsLongLinesInUsrInclude)
{
    expectSameAsGrep("/usr/include", {"-F", "-i", "-w", "define"});
}

// A plain string longer than 255 bytes, and the empty one, which every line
// holds.
TEST(GrepBesideGrep, FindsLongAndEmptyPlainStrings)
{
    test::TempDir dir;
    const std::string tail(300, 'x');
    const std::string special = "a\\b [x] {1} $y ^z .q|(+*?)";
    test::writeFile(dir.file("long.txt"), "a " + special + tail + "] b\n" + tail + "\nnone\n\n");
    expectSameAsGrep(dir.path(), {"-F", special + tail + "]"});
    expectSameAsGrep(dir.path(), {"-F", "-i", special + std::string(300, 'X') + "]"});
    expectSameAsGrep(dir.path(), {"-F", ""});
}

// A small tree of links: as with grep -r, a link met inside a directory is
// not followed (to a file or a directory), with -R it is, and a link named
// on the command line is followed either way.
class LinkTree : public ::testing::Test {
protected:
    test::TempDir dir;
    void SetUp() override
    {
        ASSERT_EQ(::mkdir(dir.file("top").c_str(), 0700), 0);
        ASSERT_EQ(::mkdir(dir.file("top/sub").c_str(), 0700), 0);
        ASSERT_EQ(::mkdir(dir.file("elsewhere").c_str(), 0700), 0);
        test::writeFile(dir.file("top/a.txt"), "one hit\nnone\n");
        test::writeFile(dir.file("top/.hidden"), "hidden hit\n");
        test::writeFile(dir.file("top/sub/b.txt"), "hit\r\nhit again\n");
        test::writeFile(dir.file("elsewhere/c.txt"), "a far hit\n");
        test::writeFile(dir.file("top/binary.bin"), std::string("hit\0hit\n", 8));
        ASSERT_EQ(::symlink("a.txt", dir.file("top/link.txt").c_str()), 0);
        ASSERT_EQ(::symlink("../elsewhere", dir.file("top/far").c_str()), 0);
        ASSERT_EQ(::symlink("nowhere", dir.file("top/broken").c_str()), 0);
    }
};

TEST_F(LinkTree, FollowsLinksAsGrepDoes)
{
    // Without the CR LF file, whose CR grep keeps.
    ::unlink(dir.file("top/sub/b.txt").c_str());
    expectSameAsGrep(dir.file("top"), {"hit"});
    expectSameAsGrep(dir.file("top"), {"-c", "hit"});
    expectSameAsGrep(dir.file("top"), {"-l", "hit"});
    expectSameAsGrep(dir.file("top"), {"-h", "hit"});
    expectSameAsGrep(dir.file("top"), {"hit", "link.txt", "far", "a.txt"});
    expectSameAsGrep(dir.file("top"), {"-H", "hit", "link.txt"});
    expectSameAsGrep(dir.file("top"), {"hit", "link.txt"});
    expectSameAsGrep(dir.file("top"), {"--color=always", "hit"});
    expectSameAsGrep(dir.file("top"), {"--color=always", "-c", "hit"});
}

TEST_F(LinkTree, FollowsEveryLinkWithCapitalR)
{
    ::unlink(dir.file("top/broken").c_str());
    ::unlink(dir.file("top/sub/b.txt").c_str());
    expectSameAsGrep(dir.file("top"), {"-R", "hit"}, "-nI");
}

// A link back up the tree is followed once: the directory it leads to is
// being walked, and grep's warning says so (the exit status stays 0).
TEST_F(LinkTree, WarnsOfALoopWithCapitalR)
{
    ::unlink(dir.file("top/broken").c_str());
    ::unlink(dir.file("top/sub/b.txt").c_str());
    ASSERT_EQ(::symlink("..", dir.file("top/sub/up").c_str()), 0);
    expectSameAsGrep(dir.file("top"), {"-R", "hit"}, "-nI");
    EXPECT_EQ(runTool({grepProgram(), "-R", "hit"}, dir.file("top")).err,
        "merivand-grep: sub/up: warning: recursive directory loop\n");
}

// The walk's order: a directory's entries sorted by their bytes, what lies
// below a subdirectory at its name's place; lines end at CR LF too.
TEST_F(LinkTree, PrintsInTheWalksOrder)
{
    test::writeFile(dir.file("top/sub-z.txt"), "hit\n");
    test::writeFile(dir.file("top/Z.txt"), "hit\n");
    const test::ToolResult result = runTool({grepProgram(), "hit", "."}, dir.file("top"));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out,
        "./.hidden:1:hidden hit\n"
        "./Z.txt:1:hit\n"
        "./a.txt:1:one hit\n"
        "./sub/b.txt:1:hit\n"
        "./sub/b.txt:2:hit again\n"
        "./sub-z.txt:1:hit\n");
}

// More threads than files, one thread, and the default give the same output.
TEST_F(LinkTree, PrintsTheSameOnAnyNumberOfThreads)
{
    const std::string one = runTool({grepProgram(), "--threads", "1", "hit"}, dir.file("top")).out;
    EXPECT_NE(one, "");
    EXPECT_EQ(runTool({grepProgram(), "--threads", "7", "hit"}, dir.file("top")).out, one);
    EXPECT_EQ(runTool({grepProgram(), "hit"}, dir.file("top")).out, one);
}

// A file the output goes to is not searched: it would read what it writes.
TEST_F(LinkTree, DoesNotSearchItsOwnOutput)
{
    const std::string command = "'" + grepProgram() + "' hit > out.txt; echo $?";
    const test::ToolResult result = runTool({"sh", "-c", command + " ; cat out.txt"}, dir.file("top"));
    EXPECT_NE(result.out.find("a.txt:1:one hit\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find("out.txt:"), std::string::npos) << result.out;
    EXPECT_EQ(result.err, "merivand-grep: out.txt: input file is also the output\n");
}

} // namespace
} // namespace merivand
