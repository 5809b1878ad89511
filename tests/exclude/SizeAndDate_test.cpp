/*
 * Checks the size and date rules on real files made with an exact length or modification time.
 * Each case sits on a limit or right beside it, so a bound that wrongly takes in or drops its own
 * value shows up in the list of searched files or in the reported counts.
 */
#include "LeftOutFixture.h"
#include "exclude/LeaveOut.h"
#include "UtcScope.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace merivand {
namespace {

class SizeAndDate : public test::LeftOutSearch {
protected:
    // docs/`path` of `size` bytes, "needle" in its first line.
    void putOfSize(const std::string& path, std::size_t size)
    {
        // Six bytes give "needle" without its newline; a smaller size would cut the word itself
        // and the search would not find the file.
        std::string text = std::string("needle\n").substr(0, size);
        text.resize(size, 'x');
        put(path, text);
    }

    void setModified(const std::string& path, std::time_t moment)
    {
        // The first entry is the access time, the second the modification time.
        const struct timespec times[2] = {{moment, 0}, {moment, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, doc(path).c_str(), times, 0), 0) << path;
    }
};

// ripgrep's rule for --max-filesize: a file larger than the size is left
// out, one of exactly that size searched; K is 1,024 bytes.
TEST_F(SizeAndDate, MaxFileSizeOneKAsRipgrepDocumentsIt)
{
    for (const std::size_t size : {6u, 1023u, 1024u, 1025u, 4096u})
        putOfSize("f" + std::to_string(size), size);
    putOfSize("sub/g1024", 1024);
    putOfSize("sub/g1025", 1025);
    ::symlink("f4096", doc("link-to-large").c_str());
    EXPECT_EQ(searched({.maxFileSize = "1K"}), (std::vector<std::string>{"f1023", "f1024", "f6", "sub/g1024"}));
    ASSERT_TRUE(reported);
    // f1025, f4096, sub/g1025 and the link: a link is judged by the size of the file it leads to,
    // not by its own.
    EXPECT_EQ(reported->files.size, 4u);
    // One byte more lets f1025 and sub/g1025 in beside the four above.
    EXPECT_EQ(searched({.maxFileSize = "1025"}).size(), 6u);
}

TEST_F(SizeAndDate, ModifiedAfterAndBeforeKeepTheFilesBetween)
{
    const test::UtcScope utc;
    constexpr std::time_t kNewYear2027 = 1798761600;
    struct File {
        const char* path;
        std::time_t modified;
    };
    const File files[] = {
        {"old", kNewYear2027 - 1},
        {"first", kNewYear2027},
        {"sub/inside", kNewYear2027 + 86399},
        {"sub/next-day", kNewYear2027 + 86400},
    };
    for (const File& file : files) {
        put(file.path);
        // Set after the file is written, since writing gives it the current time.
        setModified(file.path, file.modified);
    }
    EXPECT_EQ(searched({.modifiedAfter = "2027-01-01"}),
              (std::vector<std::string>{"first", "sub/inside", "sub/next-day"}));
    EXPECT_EQ(searched({.modifiedBefore = "2027-01-02"}), (std::vector<std::string>{"first", "old", "sub/inside"}));
    // The lower bound is included and the upper one is not: "first" lies exactly on the start and
    // stays, "sub/next-day" exactly on the end and goes.
    EXPECT_EQ(searched({.modifiedAfter = "2027-01-01", .modifiedBefore = "2027-01-02 00:00:00"}),
              (std::vector<std::string>{"first", "sub/inside"}));
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->files.date, 2u);
}

// A value that is no size stops the search before the work files are touched.
TEST_F(SizeAndDate, AnUnreadableValueTouchesNothing)
{
    put("a");
    // The run is started directly because searched() expects it to complete.
    SearchRunInputs given = inputs("needle");
    given.rules.leaveOut.maxFileSize = "1KiB";
    EXPECT_THROW(runSearch(state, given), LeaveOutError);
    EXPECT_FALSE(test::fileExists(state.paths.dataFile.bytes()));
}

} // namespace
} // namespace merivand
