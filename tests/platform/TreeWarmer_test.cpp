#include "platform/TreeWarmer.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

namespace merivand {
namespace {

using test::TempDir;

std::set<std::string> treeBelow(const std::string& top)
{
    std::set<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(top))
        entries.insert(entry.path().string());
    return entries;
}

// A tree wider than what is held to read ahead, deeper than a few levels,
// with links back up and across that the walk does not follow: reading it
// ahead ends when stopped at once and when stopped while it reads, and
// changes nothing in the tree.
TEST(TreeWarmer, EndsOnATreeWithLinksAndLeavesItAsItWas)
{
    TempDir dir;
    const std::string top = dir.file("top");
    std::string deep = top;
    for (int level = 0; level < 100; ++level)
        deep += "/d" + std::to_string(level);
    std::filesystem::create_directories(deep);
    for (std::size_t i = 0; i < TreeWarmer::kMostWaiting + 100; ++i)
        std::filesystem::create_directory(top + "/w" + std::to_string(i));
    ASSERT_EQ(::symlink(top.c_str(), (deep + "/loop").c_str()), 0);
    ASSERT_EQ(::symlink(deep.c_str(), (top + "/w1/across").c_str()), 0);
    std::filesystem::create_directory(top + "/.hidden");
    const std::set<std::string> before = treeBelow(top);

    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        { TreeWarmer stoppedAtOnce(top, threads); }
        TreeWarmer stoppedWhileItReads(top, threads);
        EXPECT_EQ(treeBelow(top), before);
    }
}

// A top that is missing or no directory starts nothing and ends at once.
TEST(TreeWarmer, AMissingTopOrAFileEndsAtOnce)
{
    TempDir dir;
    std::filesystem::create_directory(dir.file("d"));
    { std::ofstream(dir.file("d/f.txt")) << "x"; }
    for (const std::string& top : {dir.file("missing"), dir.file("d/f.txt"), std::string()}) {
        SCOPED_TRACE(top);
        TreeWarmer warmer(top, 4);
    }
}

} // namespace
} // namespace merivand
