#include "LeftOutFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace merivand {
namespace {

using test::sortedPieces;
using test::withoutHidden;

class IgnoreFiles : public test::LeftOutSearch {
protected:
    // A tree with ignore files at three levels, named `ignoreName`, and
    // files they leave out and keep: negations, anchored patterns, folder
    // patterns, "**", a folder left out whose file a later pattern cannot
    // bring back.  Every ignore file holds "needle" in a comment.
    void makeTree(const std::string& ignoreName)
    {
        put(ignoreName, "# needle\n*.log\n!keep.log\n/build/\ntmp/\n!tmp/back.txt\n**/gen/\ndoc/**/*.bak\n\\#hash\n");
        put("sub/" + ignoreName, "# needle\n*.txt\n!important.txt\n/local\n");
        put("sub/deeper/" + ignoreName, "# needle\n!*.txt\nlocal\n");
        for (const char* path : {"a.txt", "b.log", "keep.log", "build/x.txt", "sub/build/y.txt", "tmp/t.txt",
                                 "tmp/back.txt", "sub/tmp/t.txt", "x/gen/g.c", "gen/h.c", "doc/z.bak",
                                 "doc/x/y/z.bak", "doc/z.txt", "#hash", "secret1.txt", "sub/a.txt",
                                 "sub/important.txt", "sub/local", "sub/c.md", "sub/deeper/local",
                                 "sub/deeper/n.txt", "sub/deeper/d/local", "sub/deeper/d/local.txt",
                                 ".hidden.txt", ".hdir/h.txt", "sub/.h/x.md", "name with space.md"})
            put(path);
    }

    void makeRepository()
    {
        git("init -q");
        test::writeFile(doc(".git/info/exclude"), "secret*\n");
    }
};

TEST_F(IgnoreFiles, ThreeLevelsAndInfoExcludeLeaveOutWhatGitLeavesOut)
{
    makeRepository();
    makeTree(".gitignore");
    const std::vector<std::string> gitLists = sortedPieces(git("ls-files -z --others --exclude-standard"), '\0');
    ASSERT_GT(gitLists.size(), 10u);

    EXPECT_EQ(searched({.ignoreFiles = true, .hidden = true}), gitLists);
    EXPECT_EQ(searched({.ignoreFiles = true}), withoutHidden(gitLists));
    ASSERT_TRUE(reported);
    EXPECT_GT(reported->files.ignoreFile, 0u);
    EXPECT_GT(reported->folders.ignoreFile, 0u);
}

// Without the key every file is searched, ignore files or not.
TEST_F(IgnoreFiles, WithoutTheKeyNothingIsLeftOut)
{
    makeRepository();
    makeTree(".gitignore");
    const std::vector<std::string> all = sortedPieces(git("ls-files -z --others"), '\0');
    EXPECT_EQ(searched({.hidden = true}), all);
    EXPECT_FALSE(reported);
}

TEST_F(IgnoreFiles, AChosenFolderBelowTheTopHasTheRulesAboveIt)
{
    makeRepository();
    makeTree(".gitignore");
    put("sub/deeper/more.log");
    const std::vector<std::string> gitLists =
        sortedPieces(git("ls-files -z --others --exclude-standard", "sub/deeper"), '\0');
    EXPECT_EQ(searched({.ignoreFiles = true, .hidden = true}, "sub/deeper"), gitLists);
}

TEST_F(IgnoreFiles, TheUsersExcludesFileAsGitFindsIt)
{
    makeRepository();
    makeTree(".gitignore");
    for (const char* path : {"one.gen", "sub/two.gen", "one.xdg", "sub/deeper/two.xdg"})
        put(path);
    // Git's default place first, then the one the user's settings name.
    std::filesystem::create_directories(home() + "/.config/git");
    test::writeFile(home() + "/.config/git/ignore", "*.xdg\n");
    const std::vector<std::string> byDefault = sortedPieces(git("ls-files -z --others --exclude-standard"), '\0');
    EXPECT_EQ(std::count(byDefault.begin(), byDefault.end(), "one.xdg"), 0);
    EXPECT_EQ(searched({.ignoreFiles = true, .hidden = true}), byDefault);

    test::writeFile(home() + "/.gitconfig", "[core]\n\texcludesFile = ~/global-ignore\n");
    test::writeFile(home() + "/global-ignore", "*.gen\n");
    const std::vector<std::string> gitLists = sortedPieces(git("ls-files -z --others --exclude-standard"), '\0');
    EXPECT_EQ(std::count(gitLists.begin(), gitLists.end(), "one.gen"), 0);
    EXPECT_EQ(searched({.ignoreFiles = true, .hidden = true}), gitLists);
}

// ".ignore" files read as ".gitignore" files are, outside git too: the
// tree with them searched leaves out what git leaves out of the same
// tree with ".gitignore" files.
TEST_F(IgnoreFiles, DotIgnoreFilesOutsideGitFollowGitsRules)
{
    makeTree(".gitignore");
    git("init -q");
    std::vector<std::string> gitLists = sortedPieces(git("ls-files -z --others --exclude-standard"), '\0');
    std::filesystem::remove_all(doc(".git"));
    for (const char* folder : {"", "sub/", "sub/deeper/"})
        std::filesystem::rename(doc(std::string(folder) + ".gitignore"), doc(std::string(folder) + ".ignore"));
    for (std::string& path : gitLists) {
        if (path.ends_with(".gitignore"))
            path.replace(path.size() - 10, 10, ".ignore");
    }
    std::sort(gitLists.begin(), gitLists.end());
    EXPECT_EQ(searched({.ignoreFiles = true, .hidden = true}), gitLists);
}

// A ".ignore" file goes before git's files, as ripgrep reads them, and a
// ".gitignore" outside git is not git's.
TEST_F(IgnoreFiles, DotIgnoreGoesBeforeGitignore)
{
    put(".gitignore", "*.log\n");
    put("sub/.ignore", "!b.log\nc.md\n");
    for (const char* path : {"a.log", "sub/b.log", "sub/c.md", "sub/d.log"})
        put(path);
    EXPECT_EQ(searched({.ignoreFiles = true}), (std::vector<std::string>{"a.log", "sub/b.log", "sub/d.log"}));
    makeRepository();
    EXPECT_EQ(searched({.ignoreFiles = true}), (std::vector<std::string>{"sub/b.log"}));
}

TEST_F(IgnoreFiles, GitsOwnFolderIsNeverSearchedWithTheKey)
{
    makeRepository();
    put(".git/needle.txt");
    put("sub/.git", "gitdir: elsewhere needle\n");
    put("a.txt");
    EXPECT_EQ(searched({.hidden = true}), (std::vector<std::string>{".git/needle.txt", "a.txt", "sub/.git"}));
    EXPECT_EQ(searched({.ignoreFiles = true, .hidden = true}), (std::vector<std::string>{"a.txt"}));
}

} // namespace
} // namespace merivand
