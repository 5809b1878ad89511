/*
 * Checks what the desktop window keeps from one start to the next: the list of searched strings
 * and the file of last choices. withSearched() takes a list, oldest first, and returns it with the
 * new string at the end; newestFirst() turns it round for showing. writeKeptWindow() and
 * readKeptWindow() have to agree on every field, and whatever can't be read gives a default
 * KeptWindow.
 */
#include "desktop/KeptWindow.h"
#include "desktop/SearchHistoryOrder.h"
#include "search/SearchHistoryFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace merivand {
namespace {

using Strings = std::vector<std::string>;

TEST(SearchHistoryOrder, TheStringSearchedLastComesFirstAndOnlyOnce)
{
    struct Case {
        Strings before;
        std::string searched;
        Strings after; // oldest first
    } cases[] = {
        {{}, "a", {"a"}},
        {{"a", "b"}, "c", {"a", "b", "c"}},
        {{"a", "b", "c"}, "a", {"b", "c", "a"}}, // searched again: moves to the end
        {{"a", "b"}, "", {"a", "b"}},            // nothing searched: nothing kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.searched);
        EXPECT_EQ(withSearched(c.before, c.searched), c.after);
    }
    EXPECT_EQ(newestFirst({"a", "b", "c"}), (Strings{"c", "b", "a"}));
}

TEST(SearchHistoryOrder, KeepsTheNewestHundred)
{
    Strings history;
    // Of the strings "0" to "149" the oldest fifty drop out, which leaves "50" to "149".
    for (int i = 0; i < 150; ++i)
        history = withSearched(std::move(history), std::to_string(i));
    ASSERT_EQ(history.size(), kKeptSearchStrings);
    EXPECT_EQ(history.front(), "50");
    EXPECT_EQ(history.back(), "149");
}

TEST(KeptWindow, EveryChoiceReadsBackAsWritten)
{
    test::TempDir tmp;
    const std::string path = tmp.file("state/merivand/window");
    const KeptWindow kept{.searchText = "\x95\x5c=x", // Shift JIS 表, an "=" after it
                          .matchCase = true,
                          .regex = false,
                          .wholeWord = true,
                          .foldWidth = true,
                          .foldKana = false,
                          .index = true,
                          .mask = "*.c;*.h",
                          .exclusions = "build/",
                          .exclusionHistory = {"build/", "*.o;*.log"},
                          .geometry = "01ab",
                          .splitter = "ff",
                          .header = "00"};
    // The folders state/merivand don't exist yet, so writing has to make them too, open to the
    // owner alone like the file.
    ASSERT_TRUE(writeKeptWindow(path, kept));
    EXPECT_EQ(readKeptWindow(path), kept);
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(tmp.file("state/merivand").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST(KeptWindow, NothingKeptOrGarbledGivesTheDefaults)
{
    test::TempDir tmp;
    EXPECT_EQ(readKeptWindow(tmp.file("none")), KeptWindow{});
    // Values such as "yes", "2" and "on" don't tick a box, and a line without "=" or with an
    // unknown key is passed over without spoiling the rest.
    const KeptWindow garbled = readKeptWindowLines({"case=yes", "regex=2", "width=on", "no equals", "other=1"});
    EXPECT_EQ(garbled, KeptWindow{});
    // A link is never read.
    test::writeFile(tmp.file("real"), "search=x\n");
    ASSERT_EQ(::symlink(tmp.file("real").c_str(), tmp.file("link").c_str()), 0);
    EXPECT_EQ(readKeptWindow(tmp.file("link")).searchText, "");
    // Read by its own path the same file gives its text, so it was the link that was refused
    // above.
    EXPECT_EQ(readKeptWindow(tmp.file("real")).searchText, "x");
}

} // namespace
} // namespace merivand
