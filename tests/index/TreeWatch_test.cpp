/*
 * Checks what a tree watch reports after edits. The tree tests edit a temporary tree between two
 * calls of take(), then ask mayHaveChanged() about paths relative to the top. A table of single
 * edits checks both answers, and some rows make a second edit to show that new or moved folders
 * are still followed; seeded random edits are judged by comparing snapshots of the tree. Edits,
 * looks and snapshots are all made from the test's own thread, so their order is fixed. The last
 * test fills in a TreeChanges by hand and needs no tree.
 */
#include "TreeFixture.h"

#include "index/TreeWatch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace merivand {
namespace {

namespace fs = std::filesystem;
using test::TreeFixture;
using test::writeFile;

// The file must exist, as the open does not create it. A failed ASSERT leaves only this helper,
// not the test that called it, and needs the void return type.
void append(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

// Rewrites a file in place with bytes of the same length and puts its
// times back, as a tool that wants to hide an edit would.
void rewriteWithTimesPutBack(const std::string& path)
{
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    std::string bytes = test::readFile(path);
    // The first byte always changes, even when the same file is rewritten twice: "line" becomes
    // "Xine", then "Yine", then "Xine" again. The file must not be empty.
    bytes[0] = bytes[0] == 'X' ? 'Y' : 'X';
    // Opened without truncating and written from offset 0, so that inode and size stay the same
    // and the bytes alone tell the edit in a snapshot once the times are back.
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);
}

// One row of the table: edit runs between two looks, and later, if set, between the second and a
// third. When unknown is set, the paths in unchanged are not checked, but those in changed still
// are.
struct EditCase {
    const char* name;
    std::function<void(const TreeFixture&)> edit;
    std::vector<std::string> changed;   // must be named as changed
    std::vector<std::string> unchanged; // must not be
    bool unknown = false;
    // A second edit after the first look, to show what the watch made of
    // the first (a new folder watched, a moved one watched at its place).
    std::function<void(const TreeFixture&)> later = {};
    std::vector<std::string> laterChanged = {};
};

void expectChanges(const TreeChanges& changes, const std::vector<std::string>& changed,
                   const std::vector<std::string>& unchanged)
{
    for (const std::string& path : changed)
        EXPECT_TRUE(changes.mayHaveChanged(path)) << path;
    for (const std::string& path : unchanged)
        EXPECT_FALSE(changes.mayHaveChanged(path)) << path;
}

// Fixture files that a row may use as its unchanged list only if its edit leaves them alone. The
// look after a second edit is checked against them in every row that has one.
const std::vector<std::string> kUntouched = {"b.txt", "other/e.txt", "sub/deep/d.txt"};

// Each edit a person or a tool makes in a tree, on a fresh tree each: what
// it touched is named, what it left alone is not.
TEST(TreeWatch, NamesWhatEachEditTouchedAndNothingElse)
{
    const EditCase cases[] = {
        {"write", [](auto& t) { writeFile(t.at("a.txt"), "new\n"); }, {"a.txt"}, kUntouched},
        {"append", [](auto& t) { append(t.at("sub/c.txt"), "more\n"); }, {"sub/c.txt"}, {"a.txt", "sub/deep/d.txt"}},
        {"truncate", [](auto& t) { fs::resize_file(t.at("a.txt"), 2); }, {"a.txt"}, kUntouched},
        {"create", [](auto& t) { writeFile(t.at("sub/new.txt"), "n\n"); }, {"sub/new.txt"}, {"a.txt", "sub/c.txt"}},
        {"delete", [](auto& t) { fs::remove(t.at("a.txt")); }, {"a.txt"}, kUntouched},
        {"rename within", [](auto& t) { fs::rename(t.at("a.txt"), t.at("sub/deep/a2.txt")); },
         {"a.txt", "sub/deep/a2.txt"}, kUntouched},
        {"rename out", [](auto& t) { fs::rename(t.at("sub/c.txt"), t.outside + "/c.txt"); }, {"sub/c.txt"},
         kUntouched},
        {"rename in", [](auto& t) { fs::rename(t.outside + "/x.txt", t.at("other/x.txt")); }, {"other/x.txt"},
         kUntouched},
        {"folder renamed within", [](auto& t) { fs::rename(t.at("sub"), t.at("other/moved")); },
         {"sub/c.txt", "other/moved/c.txt", "other/moved/deep/d.txt"}, {"a.txt", "other/e.txt"}, false,
         [](auto& t) { append(t.at("other/moved/deep/d.txt"), "x\n"); }, {"other/moved/deep/d.txt"}},
        {"folder moved in", [](auto& t) { fs::rename(t.outside, t.at("in")); }, {"in/x.txt", "in/far/y.txt"},
         kUntouched, false, [](auto& t) { append(t.at("in/far/y.txt"), "x\n"); }, {"in/far/y.txt"}},
        {"mkdir and create inside at once",
         [](auto& t) {
             // Both folders and the file are made before the next look. inotify does not watch
             // subfolders by itself, so the file can be made before its folder has a watch, and it
             // must be named all the same.
             fs::create_directories(t.at("new/inner"));
             writeFile(t.at("new/inner/f.txt"), "f\n");
         },
         {"new/inner/f.txt"}, kUntouched, false, [](auto& t) { append(t.at("new/inner/f.txt"), "g\n"); },
         {"new/inner/f.txt"}},
        {"rmdir", [](auto& t) { fs::remove(t.at("empty")); }, {"empty"}, kUntouched},
        {"chmod", [](auto& t) { fs::permissions(t.at("a.txt"), fs::perms::owner_read); }, {"a.txt"}, kUntouched},
        {"chmod of a folder", [](auto& t) { fs::permissions(t.at("sub"), fs::perms::owner_all); },
         {"sub", "sub/c.txt"}, {"a.txt", "other/e.txt"}},
        {"times put back", [](auto& t) { rewriteWithTimesPutBack(t.at("sub/deep/d.txt")); }, {"sub/deep/d.txt"},
         {"a.txt", "sub/c.txt"}},
        {"folder swapped for a link",
         [](auto& t) {
             // The path sub now leads to another folder through a link. The row expects everything
             // to be unknown, so even b.txt, which was not touched, must count as changed.
             fs::rename(t.at("sub"), t.at("sub.old"));
             fs::create_directory_symlink(t.outside, t.at("sub"));
         },
         {"sub/c.txt", "b.txt"}, {}, true},
    };
    for (const EditCase& row : cases) {
        SCOPED_TRACE(row.name);
        TreeFixture tree;
        const auto watch = tree.watch();
        ASSERT_TRUE(watch);
        EXPECT_FALSE(watch->take().everythingUnknown);
        row.edit(tree);
        const TreeChanges changes = watch->take();
        EXPECT_EQ(changes.everythingUnknown, row.unknown) << changes.reason;
        // With everything unknown, mayHaveChanged() is true for untouched paths too, so the
        // unchanged list is replaced by an empty one.
        expectChanges(changes, row.changed, row.unknown ? std::vector<std::string>{} : row.unchanged);
        if (!row.later)
            continue;
        row.later(tree);
        const TreeChanges later = watch->take();
        EXPECT_FALSE(later.everythingUnknown) << later.reason;
        expectChanges(later, row.laterChanged, kUntouched);
    }
}

// Random edits of a random tree, looked at between them: whatever differs
// in the tree from one look to the next (by its kind, bytes, mode, size,
// time or inode) was named as changed.  A wrong "unchanged" is the one
// answer the watch must never give.
TEST(TreeWatch, NeverCallsUnchangedWhatDiffers)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        TreeFixture tree;
        const auto watch = tree.watch();
        ASSERT_TRUE(watch);
        (void)watch->take();
        // Taken after the look above with no edit between, so that snapshot and watch start from
        // the same state.
        test::TreeSnapshot before = test::snapshotOf(tree.top);
        for (int round = 0; round < 8; ++round) {
            for (int step = 0; step < 6; ++step) {
                std::vector<std::string> paths;
                // Listed anew for each step, since the step before may have removed or moved
                // paths. The snapshot is a sorted map, so the order does not depend on how the
                // host lists a folder.
                for (const auto& [path, seen] : test::snapshotOf(tree.top))
                    paths.push_back(path);
                // Removals can empty the tree, and the modulo below would then divide by zero. The
                // look and the comparison of this round still take place.
                if (paths.empty())
                    break;
                const std::string path = paths[random() % paths.size()];
                const fs::path where = tree.at(path);
                const std::string fresh = "n" + std::to_string(random() % 1000);
                // An edit may fail, for example a folder renamed onto an existing file. That does
                // no harm, as the snapshots compare what is really there and not what was tried.
                std::error_code ignored;
                switch (random() % 6) {
                case 0: if (fs::is_regular_file(where)) append(where, "more\n"); break;
                case 1: if (fs::is_directory(where)) writeFile((where / fresh).string(), "x\n"); break;
                case 2: if (fs::is_directory(where)) fs::create_directories(where / fresh / "in", ignored); break;
                case 3: fs::remove_all(where, ignored); break;
                case 4: fs::rename(where, fs::path(tree.top) / fresh, ignored); break;
                case 5: if (fs::is_regular_file(where)) rewriteWithTimesPutBack(where); break;
                }
            }
            const TreeChanges changes = watch->take();
            // If everything were unknown, each path would count as changed and the comparisons
            // below would pass without proving anything.
            ASSERT_FALSE(changes.everythingUnknown) << changes.reason;
            const test::TreeSnapshot after = test::snapshotOf(tree.top);
            // Checked in one direction only: a path named although it is the same is no failure
            // here.
            for (const auto& [path, seen] : after) {
                if (!before.contains(path) || before.at(path) != seen) {
                    EXPECT_TRUE(changes.mayHaveChanged(path)) << path << " differs";
                }
            }
            for (const auto& [path, seen] : before) {
                if (!after.contains(path)) {
                    EXPECT_TRUE(changes.mayHaveChanged(path)) << path << " went";
                }
            }
            before = after;
        }
    }
}

// A named path covers itself and what follows it after a slash: a/b covers a/b/c/d.txt, but not
// its parent a, nor a/bc and a/b-x/y, which merely begin with the same letters.
TEST(TreeChanges, AFolderNamedStandsForEverythingBelowIt)
{
    TreeChanges changes;
    changes.paths = {"a/b", "c.txt"};
    const struct {
        const char* path;
        bool changed;
    } cases[] = {
        {"a/b", true}, {"a/b/c/d.txt", true}, {"c.txt", true}, {"a", false}, {"a/bc", false},
        {"a/b-x/y", false}, {"c.txt2", false}, {"d/c.txt", false},
    };
    for (const auto& row : cases)
        EXPECT_EQ(changes.mayHaveChanged(row.path), row.changed) << row.path;
    // The flag outweighs the list: d/c.txt, unchanged in the table above, now counts as changed
    // though paths is the same.
    changes.everythingUnknown = true;
    EXPECT_TRUE(changes.mayHaveChanged("d/c.txt"));
}

} // namespace
} // namespace merivand
