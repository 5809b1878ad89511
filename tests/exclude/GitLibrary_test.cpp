#include "LeftOutFixture.h"

#include "exclude/GitLibrary.h"
#include "exclude/GitWorkTree.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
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
// ignore files outside git, or one without them, never loads it.
TEST_F(GitLibraryLoad, IsLoadedByTheFirstLookThatMayFindAWorkTree)
{
    put("a.txt");
    ASSERT_FALSE(gitLibraryIsLoaded());
    EXPECT_EQ(searched({}), (std::vector<std::string>{"a.txt"}));
    EXPECT_EQ(searched({.ignoreFiles = true}), (std::vector<std::string>{"a.txt"}));
    EXPECT_FALSE(findGitWorkTree(docs()));
    EXPECT_FALSE(gitLibraryIsLoaded());

    git("init -q");
    const std::optional<GitWorkTree> tree = findGitWorkTree(docs());
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->root, std::filesystem::canonical(docs()).string());
    EXPECT_TRUE(gitLibraryIsLoaded());
}

} // namespace
} // namespace merivand
