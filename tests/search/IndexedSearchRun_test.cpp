/*
 * Runs the same searches with and without a TreeIndex and expects equal outcomes, so that the
 * index may spare work but not change a result. run() gathers what one search leaves behind into a
 * Result, whose defaulted comparison checks all of it at once. One index lives through the whole
 * test, so its later runs meet files edited after it first saw them.
 */
#include "search/SearchRun.h"

#include "app/ProgramState.h"
#include "index/TreeIndex.h"
#include "platform/FileList.h"
#include "support/SearchRunFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace merivand {
namespace {

using test::writeFile;

// The window's run with the index: the work files, Edit1's texts and the
// file index are those of the run without it, before and after edits.
class IndexedSearchRunTest : public test::SearchRunFixture {
protected:
    IndexedSearchRunTest() { state.paths.installDir = ShortString(work() + "/"); }

    struct Result {
        std::string data, joint;
        std::vector<std::string> edit1Writes;
        int fileIndex;
        bool operator==(const Result&) const = default;
    };

    Result run(const std::string& searchString, RunIndex* index, unsigned threads)
    {
        // Cleared first, so that the Result holds this run's writes alone and two runs can be
        // compared.
        edit1Writes.clear();
        fileList.reset();
        SearchRunInputs given = inputs(searchString);
        given.threads = threads;
        given.rules.subfolders = true;
        given.rules.anyLineEnd = true;
        given.index = index;
        EXPECT_EQ(runSearch(state, given), SearchRunResult::Completed);
        return {data(), joint(), edit1Writes, state.fileIndex};
    }

    void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(60)); }

    test::TempDir cache;
};

TEST_F(IndexedSearchRunTest, TheWorkFilesAreThoseOfARunWithoutTheIndex)
{
    std::filesystem::create_directories(doc("sub"));
    for (int i = 0; i < 10; ++i)
        writeFile(doc("f" + std::to_string(i) + ".txt"), "line " + std::to_string(i) + "\r\nnothing\r\n");
    writeFile(doc("b.txt"), "a Needle\r\nneedle again\r\n");
    writeFile(doc("sub/c.txt"), "deep needle\n");
    settle();
    TreeIndex index(cache.file("index"));
    for (const unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        const Result without = run("needle", nullptr, threads);
        EXPECT_EQ(run("needle", &index, threads), without);
        EXPECT_EQ(run("needle", &index, threads), without);
        EXPECT_EQ(run("line 7", &index, threads), run("line 7", nullptr, threads));
    }
    EXPECT_EQ(index.counts().ruledOut, 11u);
    EXPECT_EQ(run("needle", &index, 1).data, "a Needle\r\nneedle again\r\ndeep needle\r\n");

    // One file changed, one new, one gone: f3.txt had no "needle" before, so an index relying on
    // its old content would miss the new line.
    writeFile(doc("f3.txt"), "now a needle\r\n");
    writeFile(doc("sub/d.txt"), "NEEDLE\r\n");
    std::filesystem::remove(doc("b.txt"));
    const Result edited = run("needle", nullptr, 4);
    EXPECT_EQ(run("needle", &index, 4), edited);
    settle();
    EXPECT_EQ(run("needle", &index, 1), edited);
}

} // namespace
} // namespace merivand
