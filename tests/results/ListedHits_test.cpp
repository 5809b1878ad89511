/*
 * Checks how JointFile records of the form path,line are turned into what a result list shows and
 * what a grep listing prints. The helpers that shorten paths, build captions and join grep lines
 * are pure and run from literal inputs, while the reading test writes a JointFile into a temporary
 * directory. There the hits refer to their files by index into a shared name table, so the two
 * vectors have to be checked together.
 */
#include "results/ListedHits.h"

#include "support/InOutCode.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace merivand {
namespace {

TEST(ListedHits, RelativePathIsBelowTheDirectoryOrTheWholePath)
{
    struct Case {
        const char* directory;
        const char* path;
        const char* relative;
    };
    // The cut falls behind a slash whether or not the directory brings its own: "/d" and "/d/"
    // both lose it. The directory itself has nothing below it and stays whole, and an empty
    // directory takes off just the leading slash.
    const Case cases[] = {
        {"/d", "/d/a.c", "a.c"},
        {"/d/", "/d/s/a.c", "s/a.c"},
        {"/", "/etc/passwd", "etc/passwd"},
        {"/d", "/dx/a.c", "/dx/a.c"}, // a sibling that only begins alike
        {"/d", "/d", "/d"},
        {"/d", "/e/a.c", "/e/a.c"},
        {"", "/e/a.c", "e/a.c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.directory) + " " + c.path);
        EXPECT_EQ(relativePath(c.directory, c.path), c.relative);
    }
}

TEST(ListedHits, CaptionCountsLinesAndFilesInGroupsOfThree)
{
    EXPECT_EQ(groupedNumber(0), "0");
    EXPECT_EQ(groupedNumber(999), "999");
    EXPECT_EQ(groupedNumber(1000), "1,000");
    EXPECT_EQ(groupedNumber(1234567), "1,234,567");
    EXPECT_EQ(resultCaption(1234, 56, false), "検索文字列リスト — 1,234 行 / 56 ファイル");
    EXPECT_EQ(resultCaption(3, 1, true), "検索文字列リスト — 3 行 / 1 ファイル（中止）");
}

TEST(ListedHits, GrepLineIsPathLineText)
{
    struct Case {
        std::string location, text, line;
    };
    const Case cases[] = {
        {"/d/a.c,12", "int x;", "/d/a.c:12:int x;"},
        // A path may hold commas; the line number follows the last one.
        {"/d/a,b.c,3", "t", "/d/a,b.c:3:t"},
        {"/d/a.c,7", "\ttab", "/d/a.c:7:\ttab"},
        {"README", "x", "README:x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        EXPECT_EQ(grepLine(c.location, c.text), c.line);
    }
}

TEST(ListedHits, ReadsEveryRecordWithItsFileRelativeAndInOrderOfFirstHit)
{
    test::TempDir dir;
    const std::string joint = dir.file("JOINT.TXT");
    // Over 255 bytes long, so the name must survive reading uncut; substr(3) below drops its
    // "/d/".
    const std::string longName = "/d/" + std::string(300, 'n') + ".c";
    test::writeFile(joint, "/d/b.c,2\r\n/d/s/a.c,40\r\n/d/b.c,9\r\n" + longName + ",1234567\r\n/elsewhere/x,1\r\n");
    const ListedHits listed = readListedHits(joint, "/d");
    EXPECT_EQ(listed.files, (std::vector<std::string>{"b.c", "s/a.c", longName.substr(3), "/elsewhere/x"}));
    ASSERT_EQ(listed.hits.size(), 5u);
    // Pairs of index into files and line number. /d/b.c is hit first and third, so both hits carry
    // index 0, and five records give four names.
    const std::pair<std::uint32_t, std::int64_t> expected[] = {{0, 2}, {1, 40}, {0, 9}, {2, 1234567}, {3, 1}};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(listed.hits[i].file, expected[i].first);
        EXPECT_EQ(listed.hits[i].line, expected[i].second);
    }

    EXPECT_EQ(readHitLocationAt(joint, 0), "/d/b.c,2");
    EXPECT_EQ(readHitLocationAt(joint, 3), longName + ",1234567");
    // The five records have indexes 0 to 4; 5 is the first past the end. An index outside the
    // range gives no value, whereas a missing file throws.
    EXPECT_EQ(readHitLocationAt(joint, 5), std::nullopt);
    EXPECT_EQ(readHitLocationAt(joint, -1), std::nullopt);
    EXPECT_EQ(test::inOutCodeOf([&] { readListedHits(dir.file("none"), "/d"); }), 2);
}

} // namespace
} // namespace merivand
