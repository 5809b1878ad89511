// The run over paths named on a command line (SearchRequest::operands):
// files and directories in the order named, links as grep -r and -R take
// them, and every file that cannot be searched passed over with its reason
// and the host's error while the rest is searched.
#include "run/RunSearch.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace merivand {
namespace {

// Keeps, in the run's order, "path:line:text" for each hit and a word for
// each file's end: "path: N hits" or "path: <reason> <errno name>".
class Words : public EachHitSink {
public:
    void hit(const SearchedFile& file, const Hit& hit) override
    {
        if (hit.lineNumber == kWord)
            words.push_back(std::string(hit.line));
        else
            words.push_back(std::string(file.path) + ":" + std::to_string(hit.lineNumber) + ":" + std::string(hit.line));
    }
    void formEnd(const SearchedFile& file, const FileEnd& end, FormedHits& into) const override
    {
        std::string word = std::string(file.path) + ": ";
        if (!end.passedOver)
            word += std::to_string(end.hitLines) + " hits";
        else
            word += reasonOf(*end.passedOver) + (end.hostError != 0 ? std::string(" ") + strerrorname_np(end.hostError) : "");
        if (end.opened)
            word += ", opened";
        EachHitSink::form(file, Hit{kWord, 0, word, {}}, into);
    }

    std::vector<std::string> words;

private:
    static std::string reasonOf(PassedOver why)
    {
        switch (why) {
        case PassedOver::Unreadable:
            return "unreadable";
        case PassedOver::Binary:
            return "binary";
        case PassedOver::Output:
            return "output";
        case PassedOver::Vanished:
            return "vanished";
        case PassedOver::Loop:
            return "loop";
        case PassedOver::TooMuchWork:
            return "too much work";
        }
        return "?";
    }
    static constexpr std::int64_t kWord = -7;
};

class RunOperandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(path("top/sub"));
        std::filesystem::create_directories(path("elsewhere"));
        test::writeFile(path("top/b.txt"), "hit one\nnone\nhit two\n");
        test::writeFile(path("top/.hidden"), "hidden hit\n");
        test::writeFile(path("top/sub/c.txt"), "deep hit\n");
        test::writeFile(path("top/z.bin"), std::string("hit\0", 4));
        test::writeFile(path("elsewhere/far.txt"), "far hit\n");
        test::writeFile(path("single.txt"), "a hit\n");
        ASSERT_EQ(::symlink("../elsewhere", path("top/far").c_str()), 0);
        ASSERT_EQ(::symlink("b.txt", path("top/a-link.txt").c_str()), 0);
    }

    std::string path(const std::string& name) const { return dir.file(name); }

    SearchRequest request(std::vector<std::string> paths, unsigned threads) const
    {
        SearchRequest request;
        request.operands = SearchOperands{std::move(paths), false, true};
        request.searchString = "hit";
        request.caseSensitive = true;
        request.rules.anyLineEnd = true;
        request.rules.wholeLine = true;
        request.rules.skipBinary = true;
        request.handOn = HandOn::WholeLines;
        request.threads = threads;
        return request;
    }

    // The words of a run, the same on one thread and on several.
    std::vector<std::string> wordsOf(SearchRequest asked)
    {
        std::vector<std::string> first;
        for (unsigned threads : {1u, 3u}) {
            asked.threads = threads;
            Words sink;
            const SearchOutcome outcome = runSearch(asked, sink);
            EXPECT_EQ(outcome.end, SearchOutcome::End::Completed) << threads;
            if (threads == 1)
                first = sink.words;
            else
                EXPECT_EQ(sink.words, first) << threads;
        }
        return first;
    }

    test::TempDir dir;
};

// Files and directories in the order named, each directory's entries by
// their bytes with a subdirectory's files at its name's place; a link
// inside a directory is not followed, a named one is.
TEST_F(RunOperandsTest, SearchesFilesAndDirectoriesInTheOrderNamed)
{
    const std::string top = path("top");
    EXPECT_EQ(wordsOf(request({path("single.txt"), top, path("top/a-link.txt")}, 1)),
        (std::vector<std::string>{
            path("single.txt") + ":1:a hit",
            path("single.txt") + ": 1 hits, opened",
            top + "/.hidden:1:hidden hit",
            top + "/.hidden: 1 hits, opened",
            top + "/b.txt:1:hit one",
            top + "/b.txt:3:hit two",
            top + "/b.txt: 2 hits, opened",
            top + "/sub/c.txt:1:deep hit",
            top + "/sub/c.txt: 1 hits, opened",
            top + "/z.bin: binary, opened",
            path("top/a-link.txt") + ":1:hit one",
            path("top/a-link.txt") + ":3:hit two",
            path("top/a-link.txt") + ": 2 hits, opened",
        }));
}

// Without hidden, names beginning with "." below a path are left out, while
// one named is searched; with followLinks the links inside are followed.
TEST_F(RunOperandsTest, HiddenNamesAndLinksAsAsked)
{
    SearchRequest asked = request({path("top"), path("top/.hidden")}, 1);
    asked.operands->hidden = false;
    asked.operands->followLinks = true;
    const std::string top = path("top");
    EXPECT_EQ(wordsOf(asked),
        (std::vector<std::string>{
            top + "/a-link.txt:1:hit one",
            top + "/a-link.txt:3:hit two",
            top + "/a-link.txt: 2 hits, opened",
            top + "/b.txt:1:hit one",
            top + "/b.txt:3:hit two",
            top + "/b.txt: 2 hits, opened",
            top + "/far/far.txt:1:far hit",
            top + "/far/far.txt: 1 hits, opened",
            top + "/sub/c.txt:1:deep hit",
            top + "/sub/c.txt: 1 hits, opened",
            top + "/z.bin: binary, opened",
            top + "/.hidden:1:hidden hit",
            top + "/.hidden: 1 hits, opened",
        }));
}

// A path that names nothing, and a file whose read fails, are passed over
// in their places with the host's error; the files after them are searched.
TEST_F(RunOperandsTest, PassesOverWhatCannotBeReadAndGoesOn)
{
    const std::string missing = path("missing.txt");
    EXPECT_EQ(wordsOf(request({missing, "/proc/self/mem", path("single.txt")}, 1)),
        (std::vector<std::string>{
            missing + ": unreadable ENOENT",
            "/proc/self/mem: unreadable EIO, opened",
            path("single.txt") + ":1:a hit",
            path("single.txt") + ": 1 hits, opened",
        }));
}

// With followLinks a link back up the tree is a loop, told in its place and
// not walked again.
TEST_F(RunOperandsTest, TellsALoopInItsPlace)
{
    ASSERT_EQ(::symlink("..", path("top/sub/up").c_str()), 0);
    ::unlink(path("top/far").c_str());
    SearchRequest asked = request({path("top/sub")}, 1);
    asked.operands->followLinks = true;
    const std::string sub = path("top/sub");
    EXPECT_EQ(wordsOf(asked),
        (std::vector<std::string>{
            sub + "/c.txt:1:deep hit",
            sub + "/c.txt: 1 hits, opened",
            sub + "/up/.hidden:1:hidden hit",
            sub + "/up/.hidden: 1 hits, opened",
            sub + "/up/a-link.txt:1:hit one",
            sub + "/up/a-link.txt:3:hit two",
            sub + "/up/a-link.txt: 2 hits, opened",
            sub + "/up/b.txt:1:hit one",
            sub + "/up/b.txt:3:hit two",
            sub + "/up/b.txt: 2 hits, opened",
            sub + "/up/sub: loop ELOOP",
            sub + "/up/z.bin: binary, opened",
        }));
}

// The file the hits are written to is passed over as the output; with
// firstHitOnly each file's scan ends at its first hit, and the run goes on.
TEST_F(RunOperandsTest, PassesOverTheOutputAndStopsEachFileAtItsFirstHit)
{
    struct stat output {};
    ASSERT_EQ(::stat(path("single.txt").c_str(), &output), 0);
    SearchRequest asked = request({path("single.txt"), path("top/b.txt"), path("top/sub")}, 1);
    asked.passOver = {{static_cast<std::uint64_t>(output.st_dev), static_cast<std::uint64_t>(output.st_ino)}};
    asked.firstHitOnly = true;
    EXPECT_EQ(wordsOf(asked),
        (std::vector<std::string>{
            path("single.txt") + ": output",
            path("top/b.txt") + ":1:hit one",
            path("top/b.txt") + ": 1 hits, opened",
            path("top/sub/c.txt") + ":1:deep hit",
            path("top/sub/c.txt") + ": 1 hits, opened",
        }));
}

// Who may not read a file is told so; root reads every file, so only
// another user sees it.
TEST_F(RunOperandsTest, PassesOverAFileThatMayNotBeRead)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may read every file";
    ASSERT_EQ(::chmod(path("top/sub/c.txt").c_str(), 0), 0);
    EXPECT_EQ(wordsOf(request({path("top/sub"), path("single.txt")}, 1)),
        (std::vector<std::string>{
            path("top/sub/c.txt") + ": unreadable EACCES",
            path("single.txt") + ":1:a hit",
            path("single.txt") + ": 1 hits, opened",
        }));
}

// The run over a chosen directory gives the host's error of a file passed
// over as well.
TEST_F(RunOperandsTest, AChosenDirectorysRunGivesTheHostsErrorToo)
{
    const std::vector<ShortString> names{"gone.txt", "single.txt"};
    SearchRequest asked = request({}, 1);
    asked.operands.reset();
    asked.directory = dir.path();
    asked.names = &names;
    asked.passOverUnreadable = true;
    EXPECT_EQ(wordsOf(asked),
        (std::vector<std::string>{
            path("gone.txt") + ": unreadable ENOENT",
            path("single.txt") + ":1:a hit",
            path("single.txt") + ": 1 hits, opened",
        }));
}

} // namespace
} // namespace merivand
