// merivand-grep's PATHs: files, directories and links named together, in
// the order named; a file that cannot be read told in its place beside
// GNU grep's words while the others are searched; the JSON summary's counts.
#include "ToolRun.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace merivand {
namespace {

using test::grepProgram;
using test::runTool;

class GrepOperands : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(::mkdir(dir.file("top").c_str(), 0700), 0);
        ASSERT_EQ(::mkdir(dir.file("top/sub").c_str(), 0700), 0);
        ASSERT_EQ(::mkdir(dir.file("other").c_str(), 0700), 0);
        test::writeFile(dir.file("top/b.txt"), "hit one\nnone\nhit two\n");
        test::writeFile(dir.file("top/sub/c.txt"), "deep hit\n");
        test::writeFile(dir.file("other/far.txt"), "far hit\n");
        test::writeFile(dir.file("single.txt"), "a hit\n");
        ASSERT_EQ(::symlink("top/b.txt", dir.file("file-link").c_str()), 0);
        ASSERT_EQ(::symlink("other", dir.file("dir-link").c_str()), 0);
    }

    // merivand-grep and grep with the same arguments in the directory.
    void expectAsGrep(const std::vector<std::string>& arguments, int status)
    {
        std::vector<std::string> ours{grepProgram()};
        std::vector<std::string> theirs{"grep", "-rnI"};
        ours.insert(ours.end(), arguments.begin(), arguments.end());
        theirs.insert(theirs.end(), arguments.begin(), arguments.end());
        const test::ToolResult expected = runTool(theirs, dir.path());
        const test::ToolResult actual = runTool(ours, dir.path());
        EXPECT_EQ(expected.status, status) << expected.err;
        EXPECT_EQ(actual.status, status) << actual.err;
        EXPECT_EQ(test::sortedLines(actual.out), test::sortedLines(expected.out));
        // Its messages are grep's, in grep's order, after its own name.
        std::string expectedErr;
        for (std::size_t at = 0; at < expected.err.size();) {
            const std::size_t end = expected.err.find('\n', at) + 1;
            const std::string line = expected.err.substr(at, end - at);
            expectedErr += (line.starts_with("grep: ") ? "merivand-" : "") + line;
            at = end;
        }
        EXPECT_EQ(actual.err, expectedErr);
    }

    test::TempDir dir;
};

// Each PATH in the order named, whatever it is: a file, a directory, a link
// to either (followed, as named), a file named twice.
TEST_F(GrepOperands, SearchesEachPathInTheOrderNamed)
{
    const std::vector<std::string> arguments{"hit", "single.txt", "top", "file-link", "dir-link", "single.txt"};
    const test::ToolResult result = runTool({grepProgram(), "--threads", "3", "hit", "single.txt", "top", "file-link",
                                                "dir-link", "single.txt"},
        dir.path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out,
        "single.txt:1:a hit\n"
        "top/b.txt:1:hit one\n"
        "top/b.txt:3:hit two\n"
        "top/sub/c.txt:1:deep hit\n"
        "file-link:1:hit one\n"
        "file-link:3:hit two\n"
        "dir-link/far.txt:1:far hit\n"
        "single.txt:1:a hit\n");
    expectAsGrep(arguments, 0);
}

// A file whose read fails is told with the host's words, the exit status is
// 2, and the hits of the other PATHs are printed all the same: as grep.
TEST_F(GrepOperands, TellsAFileThatCannotBeReadAndSearchesTheOthers)
{
    expectAsGrep({"hit", "/proc/self/mem", "single.txt", "missing", "top"}, 2);
    const test::ToolResult counted = runTool({grepProgram(), "-c", "hit", "missing", "/proc/self/mem", "single.txt"},
        dir.path());
    EXPECT_EQ(counted.status, 2);
    EXPECT_EQ(counted.out, "/proc/self/mem:0\nsingle.txt:1\n");
    EXPECT_EQ(counted.err,
        "merivand-grep: missing: No such file or directory\n"
        "merivand-grep: /proc/self/mem: Input/output error\n");
}

// One that may not be read, inside a directory; root reads every file, so
// only another user sees it.
TEST_F(GrepOperands, TellsAFileThatMayNotBeRead)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may read every file";
    ASSERT_EQ(::chmod(dir.file("top/b.txt").c_str(), 0), 0);
    expectAsGrep({"hit", "top", "single.txt"}, 2);
}

// The summary counts what was searched: the files, those with a hit, the
// bytes, the hit lines and the matches in them.
TEST_F(GrepOperands, JsonSummaryCountsTheRun)
{
    test::writeFile(dir.file("top/sub/d.txt"), "hit hit hit\nnone\n");
    const test::ToolResult result = runTool({grepProgram(), "--json", "hit", "top", "single.txt"}, dir.path());
    EXPECT_EQ(result.status, 0) << result.err;
    const std::size_t at = result.out.find(R"({"type":"summary")");
    ASSERT_NE(at, std::string::npos) << result.out;
    const std::string summary = result.out.substr(at);
    EXPECT_NE(summary.find(R"("searches":4,"searches_with_match":4,"bytes_searched":53,)"), std::string::npos)
        << summary;
    EXPECT_NE(summary.find(R"("matched_lines":5,"matches":7})"), std::string::npos) << summary;
    EXPECT_NE(summary.find(R"("bytes_printed":)" + std::to_string(at) + ","), std::string::npos) << summary;
}

} // namespace
} // namespace merivand
