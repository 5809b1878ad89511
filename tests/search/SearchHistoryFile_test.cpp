/*
 * Checks where the search-string history is kept and what survives writing it and reading it back.
 * The path follows from two environment variables; the other tests pass paths in a temporary
 * directory instead. Refused writes return false, and a history that cannot be used reads as
 * empty.
 */
#include "search/SearchHistoryFile.h"

#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace merivand {
namespace {

TEST(SearchHistoryFile, LiesInTheUsersStateDirectory)
{
    struct Case {
        const char* stateHome;
        const char* home;
        std::string path;
    };
    const Case cases[] = {
        {"/st", "/h", "/st/merivand/history"},
        {"", "/h", "/h/.local/state/merivand/history"},
        // A relative XDG_STATE_HOME is not used.
        {"rel", "/h", "/h/.local/state/merivand/history"},
    };
    // An empty XDG_STATE_HOME counts as unset, so the second case falls back to .local/state below
    // HOME.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stateHome) + " " + c.home);
        test::ScopedEnvironment env({{"XDG_STATE_HOME", c.stateHome}, {"HOME", c.home}});
        EXPECT_EQ(searchHistoryPath(), c.path);
    }
}

TEST(SearchHistoryFile, KeepsTheLastHundredStringsForTheUserAlone)
{
    test::TempDir dir;
    const std::string path = dir.file("state/merivand/history");
    std::vector<std::string> strings;
    for (int i = 0; i < 120; ++i)
        strings.push_back("s" + std::to_string(i));
    strings.push_back("\x83\x65\x83\x58\x83\x67"); // bytes as they stand (Shift JIS)
    strings.push_back("");                   // left out: nothing to search for
    strings.push_back("two\nlines");         // cannot be one line: left out
    ASSERT_TRUE(writeSearchHistory(path, strings));

    const std::vector<std::string> read = readSearchHistory(path);
    // 121 of the 123 strings can be kept, s0 to s119 and the Shift JIS one, so the oldest 21 fall
    // away and s21 comes first. The two left out take no places: cut before they were dropped, the
    // list would start at s23 and hold 98.
    ASSERT_EQ(read.size(), kKeptSearchStrings);
    EXPECT_EQ(read.front(), "s21");
    EXPECT_EQ(read[98], "s119");
    EXPECT_EQ(read[99], "\x83\x65\x83\x58\x83\x67");

    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The mask strips the file type bits. Under the common umask 022 a plainly created file would
    // be 0644, so the write has to ask for the narrower mode.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(dir.file("state/merivand").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    // Written again, the file is replaced whole.
    ASSERT_TRUE(writeSearchHistory(path, {"only"}));
    EXPECT_EQ(readSearchHistory(path), (std::vector<std::string>{"only"}));
}

TEST(SearchHistoryFile, ALinkOrAMissingFileGivesNoHistory)
{
    test::TempDir dir;
    EXPECT_TRUE(readSearchHistory(dir.file("none")).empty());
    test::writeFile(dir.file("elsewhere"), "secret\n");
    // The link's target holds a readable line, so an empty result means the link was not followed.
    ASSERT_EQ(::symlink(dir.file("elsewhere").c_str(), dir.file("history").c_str()), 0);
    EXPECT_TRUE(readSearchHistory(dir.file("history")).empty());
    EXPECT_FALSE(writeSearchHistory("", {"x"}));
    // A folder in the way that is a file: nothing written.
    test::writeFile(dir.file("blocked"), "");
    EXPECT_FALSE(writeSearchHistory(dir.file("blocked/history"), {"x"}));
}

} // namespace
} // namespace merivand
