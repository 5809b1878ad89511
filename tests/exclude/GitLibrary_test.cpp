#include "LeftOutFixture.h"

#include "exclude/GitLibrary.h"
#include "exclude/GitWorkTree.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <cstdlib>
#include <filesystem>

namespace merivand {
namespace {

bool gitLibraryIsLoaded()
{
    void* library = ::dlopen(gitLibraryName(), RTLD_NOW | RTLD_NOLOAD);
    if (library)
        ::dlclose(library);
    return library != nullptr;
}

using GitLibraryLoad = test::LeftOutSearch;

// libgit2 costs every start of the programs milliseconds: it is loaded by
// the first look for a work tree that may find one, and a search with
// ignore files outside git, or one without them, never loads it.  The
// look runs in a process of its own, started afresh (the other tests of
// this program load the library).
TEST_F(GitLibraryLoad, IsLoadedByTheFirstLookThatMayFindAWorkTree)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    put("a.txt");
    const auto firstLooks = [this] {
        const bool loadedAtStart = gitLibraryIsLoaded();
        const bool searchedOutsideGit = searched({}) == std::vector<std::string>{"a.txt"}
            && searched({.ignoreFiles = true}) == std::vector<std::string>{"a.txt"} && !findGitWorkTree(docs());
        const bool loadedOutsideGit = gitLibraryIsLoaded();
        git("init -q");
        const std::optional<GitWorkTree> tree = findGitWorkTree(docs());
        const bool found = tree && tree->root == std::filesystem::canonical(docs()).string();
        std::exit((loadedAtStart ? 1 : 0) | (searchedOutsideGit ? 0 : 2) | (loadedOutsideGit ? 4 : 0)
            | (found ? 0 : 8) | (gitLibraryIsLoaded() ? 0 : 16));
    };
    EXPECT_EXIT(firstLooks(), testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace merivand
