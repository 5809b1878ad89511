// The run where the host runs short: of descriptors, of threads, or of a
// file's bytes (a read that fails after the open).  Each limit is set in a
// child process, so that the suite keeps its own.

#include "run/RunSearch.h"

#include "platform/Errors.h"
#include "support/OrdinaryUser.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace merivand {
namespace {

// Counts the hits and the files passed over as unreadable.
class Counter : public EachHitSink {
public:
    void hit(const SearchedFile&, const Hit&) override { ++hits; }
    // Told from the scanning threads, several at once.
    void passedOver(const SearchedFile& file, PassedOver why) override
    {
        const std::lock_guard<std::mutex> held(guard);
        if (why == PassedOver::Unreadable)
            unreadable.push_back(std::string(file.path));
    }
    int hits = 0;
    std::mutex guard;
    std::vector<std::string> unreadable;
};

// The code of the EInOutError that ended a failed run; 0 for a run that
// did not fail, -1 for another error.
int failureCode(const SearchOutcome& outcome)
{
    if (outcome.end != SearchOutcome::End::Failed)
        return 0;
    try {
        std::rethrow_exception(outcome.error);
    } catch (const EInOutError& error) {
        return error.code();
    } catch (...) {
        return -1;
    }
}

// A user no process of the system and no other test runs as.
constexpr uid_t kUserOfItsOwn = 47111;

// The tasks (threads) the user `uid` runs now, from /proc.
long tasksOf(uid_t uid)
{
    long tasks = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream status(entry.path() / "status");
        std::string key;
        long owner = -1;
        long threads = 0;
        while (status >> key) {
            if (key == "Uid:")
                status >> owner;
            else if (key == "Threads:")
                status >> threads;
        }
        if (owner == static_cast<long>(uid))
            tasks += threads;
    }
    return tasks;
}

SearchRequest requestFor(const std::string& directory, unsigned threads, bool subfolders)
{
    SearchRequest request;
    request.directory = directory;
    request.searchString = "needle";
    request.threads = threads;
    request.rules.anyLineEnd = true;
    request.rules.subfolders = subfolders;
    return request;
}

// A tree 300 directories deep, a hit at every 60th level and at the
// bottom: a walk holds a descriptor for each level on its way down, and
// under a limit of 32 open files it runs out far above the bottom.  The
// directories it could not open are no unreadable ones: the run ends with
// "too many open files" (4) rather than listing the first hit alone as if
// it were all, on one thread and on several.
TEST(RunUnderLimits, RunningOutOfDescriptorsEndsTheRunNeverGivesAShortList)
{
    test::TempDir dir;
    std::string path = dir.file("top");
    ASSERT_TRUE(std::filesystem::create_directory(path));
    constexpr int kLevels = 300;
    int expected = 0;
    for (int level = 0; level <= kLevels; ++level) {
        if (level % 60 == 0 || level == kLevels) {
            test::writeFile(path + "/f.txt", "needle\n");
            ++expected;
        }
        if (level < kLevels) {
            path += "/d";
            ASSERT_TRUE(std::filesystem::create_directory(path));
        }
    }
    for (const unsigned threads : {1u, 8u}) {
        SCOPED_TRACE(threads);
        // Unlimited, the whole tree is searched.
        Counter all;
        ASSERT_EQ(runSearch(requestFor(dir.file("top"), threads, true), all).end, SearchOutcome::End::Completed);
        ASSERT_EQ(all.hits, expected);

        constexpr int kShortList = 100, kOtherEnd = 101;
        const int result = test::asUser(::geteuid(), [&] {
            const rlimit few{32, 32};
            if (::setrlimit(RLIMIT_NOFILE, &few) != 0)
                return 102;
            Counter sink;
            const SearchOutcome outcome = runSearch(requestFor(dir.file("top"), threads, true), sink);
            if (outcome.end == SearchOutcome::End::Completed)
                return sink.hits == expected ? 0 : kShortList;
            const int code = failureCode(outcome);
            return code > 0 && code < 100 ? code : kOtherEnd;
        });
        EXPECT_EQ(result, io::kTooManyOpenFiles);
    }
}

// Run after run on threads leaves no descriptor behind: under a limit of
// 64 descriptors, the hundredth search of a tree with subfolders finds
// every hit as the first did (each run left one copy of a directory per
// worker in the calling thread's table, until a window's searches failed
// with too many open files).
TEST(RunUnderLimits, RunAfterRunLeavesNoDescriptorOpen)
{
    test::TempDir dir;
    std::filesystem::create_directories(dir.file("sub/deeper"));
    for (int i = 0; i < 30; ++i)
        test::writeFile(dir.file((i % 3 == 0 ? "f" : i % 3 == 1 ? "sub/f" : "sub/deeper/f") + std::to_string(i) + ".txt"),
            "x\nneedle\n");
    for (const bool subfolders : {false, true}) {
        SCOPED_TRACE(subfolders);
        const int result = test::asUser(::geteuid(), [&] {
            const rlimit few{64, 64};
            if (::setrlimit(RLIMIT_NOFILE, &few) != 0)
                return 102;
            for (int run = 0; run < 100; ++run) {
                Counter sink;
                const SearchOutcome outcome = runSearch(requestFor(dir.path(), 4, subfolders), sink);
                if (outcome.end != SearchOutcome::End::Completed)
                    return 100 + std::max(0, failureCode(outcome)) % 100;
                if (sink.hits != (subfolders ? 30 : 10))
                    return 99;
            }
            return 0;
        });
        EXPECT_EQ(result, 0);
    }
}

// Where the host makes no thread at all (its task limit reached), a run
// asked for several threads scans on the calling thread and finds every
// hit, rather than aborting the program.  The limit holds for ordinary
// users only: as root the run goes as "nobody".
TEST(RunUnderLimits, WithoutThreadsTheCallingThreadScansTheFiles)
{
    test::TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    std::filesystem::create_directory(dir.file("sub"));
    for (int i = 0; i < 40; ++i)
        test::writeFile(dir.file((i % 2 ? "sub/f" : "f") + std::to_string(i) + ".txt"), "x\nneedle\n");
    for (const unsigned threads : {2u, 8u}) {
        SCOPED_TRACE(threads);
        const int result = test::asOrdinaryUser([&] {
            const rlimit none{0, 0};
            if (::setrlimit(RLIMIT_NPROC, &none) != 0)
                return 102;
            Counter sink;
            const SearchOutcome outcome = runSearch(requestFor(dir.path(), threads, true), sink);
            if (outcome.end != SearchOutcome::End::Completed)
                return 100 + std::max(0, failureCode(outcome)) % 100;
            return sink.hits == 40 ? 0 : 99;
        });
        EXPECT_EQ(result, 0);
    }
}

// Where the host makes two threads more and then none (the task limit just
// above what the user runs), a run asked for 8 goes on with the workers it
// has and finds every hit, on a tree and on one directory.
TEST(RunUnderLimits, WithFewerThreadsThanAskedTheRunGoesOn)
{
    test::TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    std::filesystem::create_directory(dir.file("sub"));
    for (int i = 0; i < 200; ++i)
        test::writeFile(dir.file((i % 2 ? "sub/f" : "f") + std::to_string(i) + ".txt"), "x\nneedle\n");
    for (const bool subfolders : {false, true}) {
        SCOPED_TRACE(subfolders);
        // A task limit counts every task of the user, so the child runs as a
        // user no other test takes on (when the suite may change users):
        // tasks another test starts between the count and the run would
        // leave it no thread at all.
        const uid_t user = ::geteuid() == 0 ? kUserOfItsOwn : ::geteuid();
        const int result = test::asUser(user, [&] {
            const auto most = static_cast<rlim_t>(tasksOf(::getuid()) + 2);
            const rlimit few{most, most};
            if (::setrlimit(RLIMIT_NPROC, &few) != 0)
                return 102;
            Counter sink;
            const SearchOutcome outcome = runSearch(requestFor(dir.path(), 8, subfolders), sink);
            if (outcome.end != SearchOutcome::End::Completed)
                return 100 + std::max(0, failureCode(outcome)) % 100;
            return sink.hits == (subfolders ? 200 : 100) ? 0 : 99;
        });
        EXPECT_EQ(result, 0);
    }
}

// A file that opens and then fails to read (/proc/self/mem, which gives
// EIO at its start) is passed over and counted with Subfolders, like one
// that cannot be opened, on one thread and on several; the rest of the
// tree is searched.  Without Subfolders its error ends the run, as before.
TEST(RunUnderLimits, AFileWhoseReadFailsIsPassedOverInATree)
{
    test::TempDir dir;
    std::filesystem::create_directory(dir.file("sub"));
    test::writeFile(dir.file("a.txt"), "needle\n");
    test::writeFile(dir.file("sub/z.txt"), "needle\n");
    std::filesystem::create_symlink("/proc/self/mem", dir.file("mem"));
    std::filesystem::create_symlink("/proc/self/mem", dir.file("sub/mem"));
    for (const unsigned threads : {1u, 8u}) {
        SCOPED_TRACE(threads);
        Counter sink;
        const SearchOutcome outcome = runSearch(requestFor(dir.path(), threads, true), sink);
        EXPECT_EQ(outcome.end, SearchOutcome::End::Completed) << failureCode(outcome);
        EXPECT_EQ(sink.hits, 2);
        EXPECT_EQ(outcome.skippedFiles, 2u);
        // Told as the workers meet them, in any order.
        std::sort(sink.unreadable.begin(), sink.unreadable.end());
        EXPECT_EQ(sink.unreadable, (std::vector<std::string>{dir.file("mem"), dir.file("sub/mem")}));
        ASSERT_EQ(outcome.firstSkippedFiles.size(), 2u);
        EXPECT_EQ(outcome.firstSkippedFiles[1], dir.file("sub/mem"));

        Counter one;
        EXPECT_NE(failureCode(runSearch(requestFor(dir.path(), threads, false), one)), 0);
    }
}

} // namespace
} // namespace merivand
