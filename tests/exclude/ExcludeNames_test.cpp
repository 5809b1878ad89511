/*
 * Checks which files a search passes over by name, mostly against grep run on the same tree with
 * --exclude and --exclude-dir. Each test builds the tree with makeTree() first. searched() and
 * grepLists() both give sorted paths relative to docs/, so their results compare directly.
 */
#include "LeftOutFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace merivand {
namespace {

using test::shellWord;
using test::sortedPieces;

class ExcludeNames : public test::LeftOutSearch {
protected:
    void makeTree()
    {
        for (const char* path : {"a.txt", "abc.txt", "axc.txt", "b.log", "x1.c", "y2.c", "z3.c", "src/build",
                                 "build/o.txt", "sub/build/p.txt", "sub/builder/q.txt", "node_modules/m.js",
                                 "src/node_x/n.js", "src/a.log", "src/c.txt", ".hidden/h.txt", ".dot.log",
                                 "deep/er/est/abc.txt", "deep/er/est/keep.md"})
            put(path);
    }

    // grep's list of the files it finds "needle" in below docs/ with
    // `options`, by their paths below docs/.
    std::vector<std::string> grepLists(const std::string& options)
    {
        const std::string top = docs() + "/";
        // -Z ends each name with NUL, so names are split there. commandOutput() expects exit
        // status 0 and grep gives 1 when it lists nothing, so the options must leave at least one
        // file to find.
        std::vector<std::string> files =
            sortedPieces(test::commandOutput("cd " + shellWord(top) + " && grep -r -l -Z " + options + " needle ."), '\0');
        for (std::string& file : files)
            file.erase(0, 2); // "./"
        return files;
    }
};

TEST_F(ExcludeNames, ExcludeAndExcludeDirGiveGrepsList)
{
    makeTree();
    struct Case {
        std::vector<std::string> files;
        std::vector<std::string> folders;
    };
    const Case cases[] = {
        {{"*.log"}, {}},
        {{"a?c.txt", "[xy]*"}, {}},
        {{}, {"build"}},
        {{}, {"node_*", "er"}},
        {{"*.txt"}, {"sub", ".hidden"}},
        {{"build"}, {"[a-z]*"}},
    };
    for (const Case& c : cases) {
        std::string options;
        // Both sides get the same patterns; the quoting leaves the wildcards to grep, not the
        // shell.
        for (const std::string& pattern : c.files)
            options += " --exclude=" + shellWord(pattern);
        for (const std::string& pattern : c.folders)
            options += " --exclude-dir=" + shellWord(pattern);
        SCOPED_TRACE(options);
        // grep searches hidden names too.
        EXPECT_EQ(searched({.excludeFiles = c.files, .excludeFolders = c.folders, .hidden = true}), grepLists(options));
    }
}

// The key's patterns are matched against files and folders alike, "/" at
// the end for folders only, in the chosen directory and below.
TEST_F(ExcludeNames, TheKeysListTakesFilesAndFolders)
{
    makeTree();
    // A pattern without a slash becomes both options for grep, build/ only --exclude-dir. The
    // blanks around build/ and the empty piece in ";;" must have no effect.
    EXPECT_EQ(searched({.exclude = "*.log; build/ ;node_*;;abc.txt", .hidden = true}),
              grepLists("--exclude='*.log' --exclude=node_* --exclude=abc.txt --exclude-dir=build "
                        "--exclude-dir='*.log' --exclude-dir='node_*' --exclude-dir=abc.txt"));
    // "build" names the file and the folders; "build/" the folders alone.
    EXPECT_EQ(searched({.exclude = "build", .hidden = true}), grepLists("--exclude=build --exclude-dir=build"));
    EXPECT_EQ(searched({.exclude = "build/", .hidden = true}), grepLists("--exclude-dir=build"));
    // src/build is a file, so only the first list drops it; with equal lists the checks above
    // could not tell the two spellings apart.
    EXPECT_NE(grepLists("--exclude=build --exclude-dir=build"), grepLists("--exclude-dir=build"));
}

TEST_F(ExcludeNames, WhatIsLeftOutIsCountedByWhy)
{
    makeTree();
    searched({.exclude = "*.log;build/;er"});
    ASSERT_TRUE(reported);
    // Files: b.log and src/a.log; .dot.log is hidden and not counted. Folders: build, sub/build
    // and deep/er, the last counted once without what lies below it.
    EXPECT_EQ(*reported, (LeftOutCount{.files = {.name = 2}, .folders = {.name = 3}}));
}

TEST_F(ExcludeNames, HiddenNamesAreSearchedWithTheKeyAlone)
{
    makeTree();
    EXPECT_EQ(searched({.hidden = true}, "", false),
              (std::vector<std::string>{".dot.log", "a.txt", "abc.txt", "axc.txt", "b.log", "x1.c", "y2.c", "z3.c"}));
    EXPECT_EQ(searched({.hidden = true}), grepLists(""));
    // searched() clears this before each run, so it speaks for the last run alone.
    EXPECT_FALSE(reported);
}

} // namespace
} // namespace merivand
