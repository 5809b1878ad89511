#include "TreeFixture.h"

#include "index/TreeWatch.h"
#include "index/TreeWatchThread.h"
#include "support/OrdinaryUser.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/ioctl.h>
#include <unistd.h>

namespace merivand {
namespace {

namespace fs = std::filesystem;
using test::TreeFixture;
using test::writeFile;

std::size_t hostQueueLength()
{
    std::ifstream limit("/proc/sys/fs/inotify/max_queued_events");
    std::size_t events = 0;
    limit >> events;
    return events;
}

// More changes than the host queues while nobody reads them: the host
// drops the rest and says so, and the watch calls everything unknown once;
// the look after it is exact again.
TEST(TreeWatch, AnOverflowedQueueMakesEverythingUnknownOnce)
{
    const std::size_t queued = hostQueueLength();
    if (queued == 0 || queued > 200000)
        GTEST_SKIP() << "the host queues " << queued << " events";
    TreeFixture tree;
    const auto watch = tree.watch();
    ASSERT_TRUE(watch);
    for (std::size_t file = 0; file < queued + 100; ++file)
        writeFile(tree.at("many" + std::to_string(file)), "x");
    const TreeChanges changes = watch->take();
    EXPECT_TRUE(changes.everythingUnknown);
    EXPECT_NE(changes.reason.find("overflowed"), std::string::npos) << changes.reason;
    EXPECT_TRUE(changes.mayHaveChanged("b.txt"));
    writeFile(tree.at("a.txt"), "again\n");
    const TreeChanges after = watch->take();
    EXPECT_FALSE(after.everythingUnknown) << after.reason;
    EXPECT_TRUE(after.mayHaveChanged("a.txt"));
    EXPECT_FALSE(after.mayHaveChanged("b.txt"));
}

// More folders than may be watched, at the start or later: everything is
// unknown from then on, and the reason is kept.
TEST(TreeWatch, TheLimitOfWatchesMakesEverythingUnknownForGood)
{
    const struct {
        std::size_t limit;
        bool unknownAtOnce;
    } cases[] = {{3, true}, {5, false}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.limit);
        TreeFixture tree; // top, sub, sub/deep, other, empty: five folders
        const auto watch = tree.watch({.maxWatches = row.limit});
        ASSERT_TRUE(watch);
        EXPECT_EQ(watch->take().everythingUnknown, row.unknownAtOnce);
        fs::create_directory(tree.at("one-more-" + std::to_string(row.limit)));
        for (int look = 0; look < 2; ++look) {
            const TreeChanges changes = watch->take();
            EXPECT_TRUE(changes.everythingUnknown);
            EXPECT_NE(changes.reason.find("to watch"), std::string::npos) << changes.reason;
        }
        EXPECT_FALSE(watch->lostReason().empty());
    }
}

// The watched directory moved away or deleted: nothing below it is known.
TEST(TreeWatch, TheDirectoryMovedOrDeletedMakesEverythingUnknown)
{
    const struct {
        const char* name;
        void (*edit)(const TreeFixture&);
    } cases[] = {
        {"moved", [](const TreeFixture& t) { fs::rename(t.top, t.dir.file("elsewhere")); }},
        {"deleted", [](const TreeFixture& t) { fs::remove_all(t.top); }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        TreeFixture tree;
        const auto watch = tree.watch();
        ASSERT_TRUE(watch);
        row.edit(tree);
        const TreeChanges changes = watch->take();
        EXPECT_TRUE(changes.everythingUnknown);
        EXPECT_NE(changes.reason.find("moved or deleted"), std::string::npos) << changes.reason;
        EXPECT_TRUE(watch->take().everythingUnknown);
    }
}

// Links in the tree, to a folder outside it and back up, are not entered:
// only the tree's own folders are watched, and a change outside is not
// reported as one below the link.
TEST(TreeWatch, FollowsNoLinkOutOfTheTree)
{
    TreeFixture tree;
    fs::create_directory_symlink(tree.outside, tree.at("out"));
    fs::create_directory_symlink(tree.top, tree.at("sub/up"));
    const auto watch = tree.watch();
    ASSERT_TRUE(watch);
    EXPECT_EQ(watch->watchCount(), 5u);
    writeFile(tree.outside + "/far/new.txt", "x\n");
    const TreeChanges changes = watch->take();
    EXPECT_FALSE(changes.everythingUnknown) << changes.reason;
    EXPECT_TRUE(changes.paths.empty());
    EXPECT_EQ(watch->watchCount(), 5u);
}

// Another user owns the tree and swaps folders for links to a folder of
// root's: a folder made and swapped before the watch looked at it, and a
// watched one.  Neither link is entered, and the swap of a watched folder
// makes everything unknown.
TEST(TreeWatch, AnotherUsersSwapsForLinksAreNotEntered)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a second user";
    constexpr uid_t kTester = 1001;
    TreeFixture tree;
    fs::permissions(tree.dir.path(), fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
    for (const auto& entry : fs::recursive_directory_iterator(tree.top))
        ASSERT_EQ(::lchown(entry.path().c_str(), kTester, kTester), 0);
    ASSERT_EQ(::chown(tree.top.c_str(), kTester, kTester), 0);
    const auto watch = tree.watch();
    ASSERT_TRUE(watch);
    const int swapped = test::asUser(kTester, [&] {
        std::error_code error;
        fs::create_directory(tree.at("late"), error);
        fs::remove(tree.at("late"), error);
        fs::create_directory_symlink(tree.outside, tree.at("late"), error);
        if (error)
            return 1;
        fs::rename(tree.at("other"), tree.at("other.old"), error);
        fs::create_directory_symlink(tree.outside, tree.at("other"), error);
        return error ? 2 : 0;
    });
    ASSERT_EQ(swapped, 0);
    const TreeChanges changes = watch->take();
    EXPECT_TRUE(changes.everythingUnknown);
    EXPECT_NE(changes.reason.find("swapped for a link"), std::string::npos) << changes.reason;
    // top, sub, sub/deep, empty, other.old: nothing of outside's.
    EXPECT_EQ(watch->watchCount(), 5u);
}

// On its own thread the watch reads the host's events as they come (its
// queue is emptied without a look), applies them, and ends when it goes.
TEST(TreeWatchThread, ReadsEventsAsTheyComeAndEnds)
{
    TreeFixture tree;
    auto started = tree.watch();
    ASSERT_TRUE(started);
    const int descriptor = started->descriptor();
    TreeWatchThread thread(std::move(started));
    fs::create_directory(tree.at("sub/fresh"));
    writeFile(tree.at("sub/fresh/f.txt"), "f\n");
    const auto queueEmpty = [&] {
        int waiting = 0;
        return ::ioctl(descriptor, FIONREAD, &waiting) == 0 && waiting == 0;
    };
    ASSERT_TRUE(test::waitUntil(queueEmpty, std::chrono::seconds(30)));
    EXPECT_TRUE(test::waitUntil([&] { return thread.watch().watchCount() == 6; }, std::chrono::seconds(30)));
    const TreeChanges changes = thread.watch().take();
    EXPECT_TRUE(changes.mayHaveChanged("sub/fresh/f.txt"));
    EXPECT_FALSE(changes.mayHaveChanged("a.txt"));
}

} // namespace
} // namespace merivand
