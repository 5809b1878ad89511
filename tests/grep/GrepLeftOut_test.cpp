// What merivand-grep leaves out: its options read, and the files it
// searches beside those grep, git and ripgrep's rule name.
#include "ToolRun.h"

#include "grep/GrepOptions.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace merivand {
namespace {

using test::grepProgram;
using test::runTool;
using test::sortedLines;

// Calls the parser directly, without running the program: first a command line that is accepted,
// then ones that must each give a fault.
TEST(GrepLeftOut, OptionsAreReadRepeatableAndChecked)
{
    // Values are given both after "=" and as the next argument, and the repeated options use one
    // form each time, so both forms must add to the same list.
    const GrepOptions options = parseGrepOptions({"--exclude=*.o", "--exclude", "*.a", "--exclude-dir=build",
        "--exclude-dir", ".git", "--ignore-files", "--max-filesize", "1K", "--newer=2027-01-01",
        "--older", "2027-02-01 12:00", "p"});
    ASSERT_EQ(options.action, GrepOptions::Action::Search) << options.fault;
    // The size and the dates are expected as typed ("1K", not 1024), the repeated globs in command
    // line order.
    EXPECT_EQ(options.leaveOut, (LeaveOutRules{.excludeFiles = {"*.o", "*.a"}, .excludeFolders = {"build", ".git"},
                                    .ignoreFiles = true, .maxFileSize = "1K", .modifiedAfter = "2027-01-01",
                                    .modifiedBefore = "2027-02-01 12:00"}));
    // Hidden files are walked by default; --ignore-files turns that off and --hidden turns it on
    // again.
    EXPECT_FALSE(options.walksHidden());
    EXPECT_TRUE(parseGrepOptions({"--ignore-files", "--hidden", "p"}).walksHidden());
    EXPECT_TRUE(parseGrepOptions({"p"}).walksHidden());

    // 2027-02-30 has the right form but is no day of the calendar, so checking the digits alone
    // would not be enough.
    const struct {
        std::vector<std::string> arguments;
        std::string fault;
    } faults[] = {
        {{"--max-filesize=1KB", "p"}, "--max-filesize takes a number of bytes, with K, M or G after it, not '1KB'"},
        {{"--newer", "2027-02-30", "p"}, "--newer takes a date YYYY-MM-DD [HH:MM[:SS]], not '2027-02-30'"},
        {{"--older=soon", "p"}, "--older takes a date YYYY-MM-DD [HH:MM[:SS]], not 'soon'"},
        {{"--exclude"}, "--exclude needs a value"},
        {{"--hidden=1", "p"}, "--hidden takes no value"},
    };
    for (const auto& c : faults) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const GrepOptions faulty = parseGrepOptions(c.arguments);
        EXPECT_EQ(faulty.action, GrepOptions::Action::Fault);
        EXPECT_EQ(faulty.fault, c.fault);
    }
}

// A tree whose files each hold "needle", and the commands run in it with a
// home of the test's own and without the system's git settings.
class GrepTree : public ::testing::Test {
protected:
    // The home lies beside top, not in it, so searches run in top never meet it.
    GrepTree()
    {
        std::filesystem::create_directories(home());
        std::filesystem::create_directories(top());
    }

    std::string top() const { return dir.file("top"); }
    std::string home() const { return dir.file("home"); }

    // Makes the parent folders too, so a test can name a deep path without building the way to it.
    void put(const std::string& path, const std::string& text = "needle\n")
    {
        const std::filesystem::path file = std::filesystem::path(top()) / path;
        std::filesystem::create_directories(file.parent_path());
        test::writeFile(file.string(), text);
    }

    // env sets the variables for the child alone; the test's own environment stays as it is.
    test::ToolResult run(std::vector<std::string> argv)
    {
        argv.insert(argv.begin(), {"env", "HOME=" + home(), "GIT_CONFIG_NOSYSTEM=1"});
        return runTool(argv, top());
    }

    // The files merivand-grep -l finds "needle" in with `options`, sorted.
    std::vector<std::string> searched(const std::vector<std::string>& options)
    {
        // No PATH is passed, so the names come back relative to top and without "./". The status
        // must be 0, so the options have to leave at least one file with a hit.
        std::vector<std::string> argv{grepProgram(), "-l"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.push_back("needle");
        last = run(argv);
        EXPECT_EQ(last.status, 0) << last.err;
        return sortedLines(last.out);
    }

    test::TempDir dir;
    // The result of the latest searched() call, kept for checks of its messages; the next call
    // overwrites it.
    test::ToolResult last;
};

// Nothing is ever added to the repository, so every file is untracked and git's list of others is
// exactly what its rules do not ignore. The .gitignore files are in that list too, which is why
// each holds "# needle": a comment to git, a hit to the search.
TEST_F(GrepTree, IgnoreFilesAndHiddenSearchWhatGitListsAsNotIgnored)
{
    ASSERT_EQ(run({"git", "init", "-q"}).status, 0);
    // Must follow git init, which makes the .git folder. This rule is the only one that drops
    // secret.md.
    test::writeFile(top() + "/.git/info/exclude", "secret*\n");
    // Later rules win, so keep.log comes back after *.log, but tmp/back.txt does not: its folder
    // tmp is itself ignored. /build/ holds at the top only; sub/build/y.txt is dropped by *.txt in
    // sub/.gitignore.
    put(".gitignore", "# needle\n*.log\n!keep.log\n/build/\ntmp/\n!tmp/back.txt\n");
    put("sub/.gitignore", "# needle\n*.txt\n!important.txt\n/local\n");
    // The deeper file overrides the one above it: sub/deeper/n.txt is listed again in spite of
    // sub's *.txt, and d/local.txt too, as "local" matches whole names only.
    put("sub/deeper/.gitignore", "# needle\n!*.txt\nlocal\n");
    for (const char* path : {"a.txt", "b.log", "keep.log", "build/x.txt", "sub/build/y.txt", "tmp/t.txt",
                             "tmp/back.txt", "secret.md", "sub/a.txt", "sub/important.txt", "sub/local",
                             "sub/deeper/local", "sub/deeper/n.txt", "sub/deeper/d/local.txt", ".hidden.txt",
                             ".hdir/h.txt", "sub/.h/x.md"})
        put(path);
    const std::vector<std::string> gitLists = sortedLines(run({"git", "ls-files", "--others", "--exclude-standard"}).out);
    // Guards the comparison against a git list that is short or empty because the setup failed.
    ASSERT_GT(gitLists.size(), 8u);
    EXPECT_EQ(searched({"--ignore-files", "--hidden"}), gitLists);
    EXPECT_NE(last.err.find("merivand-grep: left out "), std::string::npos) << last.err;

    std::vector<std::string> visible = gitLists;
    // A path is hidden if any part of it begins with a dot: .hdir/h.txt by its first byte,
    // sub/.h/x.md by the "/." inside.
    std::erase_if(visible, [](const std::string& path) { return path.starts_with('.') || path.find("/.") != std::string::npos; });
    EXPECT_EQ(searched({"--ignore-files"}), visible);
}

// "build" is a folder in two places and a plain file in src, which tells the options apart:
// --exclude-dir=build keeps src/build, and --exclude=build drops it but keeps build/o.txt.
TEST_F(GrepTree, ExcludeAndExcludeDirGiveGrepsList)
{
    for (const char* path : {"a.txt", "abc.txt", "b.log", "x1.c", "build/o.txt", "sub/build/p.txt",
                             "sub/builder/q.txt", "node_modules/m.js", "src/build", "src/a.log", ".dot.log"})
        put(path);
    const std::vector<std::vector<std::string>> cases{
        {"--exclude=*.log"},
        {"--exclude=a?c.txt", "--exclude=[xy]*"},
        {"--exclude-dir=build"},
        {"--exclude=build", "--exclude-dir=node_*", "--exclude-dir=sub"},
    };
    for (const std::vector<std::string>& options : cases) {
        SCOPED_TRACE(testing::PrintToString(options));
        std::vector<std::string> argv{"grep", "-r", "-l"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.insert(argv.end(), {"needle", "."});
        std::vector<std::string> grepLists = sortedLines(run(argv).out);
        // grep was given "." and puts "./" before each name. Cutting the same two bytes from all
        // of them leaves the list sorted.
        for (std::string& path : grepLists)
            path.erase(0, 2); // "./"
        EXPECT_EQ(searched(options), grepLists);
    }
}

// ripgrep's rule for --max-filesize: larger than the size is left out;
// K is 1,024 bytes.
TEST_F(GrepTree, MaxFileSizeOneKAsRipgrepDocumentsIt)
{
    // The sizes lie on both sides of the limit: 1024 is still searched, 1025 is not. 7 is the
    // length of "needle\n" itself, so that file gets no padding.
    for (const std::size_t size : {7u, 1023u, 1024u, 1025u, 5000u}) {
        std::string text = "needle\n";
        text.resize(size, 'x');
        put("f" + std::to_string(size), text);
    }
    // Sorted as text, not by number, so f7 comes last.
    EXPECT_EQ(searched({"--max-filesize=1K"}), (std::vector<std::string>{"f1023", "f1024", "f7"}));
    EXPECT_EQ(last.err, "merivand-grep: left out 2 files (2 by size)\n");
    EXPECT_EQ(searched({}).size(), 5u);
    // Without a rule nothing is left out, and then no count is printed either.
    EXPECT_EQ(last.err, "");
}

} // namespace
} // namespace merivand
