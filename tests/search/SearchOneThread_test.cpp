/*
 * Makes the same search twice for each stopping point, once with the default scan and once with
 * scanFilesOneByOne in its place, and compares what the two leave behind. A first run that is
 * never stopped counts the questions, which sets the range of stopping points. The runs share the
 * fixture's state and work files, so each outcome is copied into a Seen before the next run
 * starts.
 */
#include "search/SearchRun.h"

#include "support/SearchRunFixture.h"

#include "run/FilesOneByOne.h"
#include "run/RunScope.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace merivand {
namespace {

using test::writeFile;

// The window's side of a run on one thread, stopped at each of its
// questions: Edit1, the file list, the file index and the work files are
// those of the files scanned one by one, the run's oracle.
class SearchOneThreadTest : public test::SearchRunFixture {
protected:
    SearchOneThreadTest() { state.paths.installDir = ShortString(work() + "/"); }

    struct StopAt : SearchRunObserver {
        explicit StopAt(int n) : n(n) {}
        // The count goes up before the comparison, so the first question is number 1 and n = 0
        // never stops the run.
        bool stopRequested(const SearchProgress&) override { return ++asked == n; }
        int n;
        int asked = 0;
    };
    struct Seen {
        SearchRunResult result;
        std::string data;
        std::string joint;
        std::vector<std::string> edit1Writes;
        std::string edit1;
        int selected;
        int fileIndex;
        int questions;
        bool operator==(const Seen&) const = default;
    };

    Seen run(int stopAt)
    {
        fileList.reset();
        edit1Writes.clear();
        edit1.clear();
        StopAt observer(stopAt);
        SearchRunInputs given = inputs("needle");
        given.observer = &observer;
        given.rules = {.anyLineEnd = true};
        const SearchRunResult result = runSearch(state, given);
        return {result, data(), joint(), edit1Writes, edit1, list().selectedIndex(), state.fileIndex, observer.asked};
    }
};

TEST_F(SearchOneThreadTest, EachStopLeavesWhatTheFilesScannedOneByOneLeave)
{
    writeFile(doc("a.txt"), "needle a\r\nno\r\n");
    std::string many;
    // Hits at i = 0, 997, ... 11964: 13 lines spread over about 156 KB.
    for (int i = 0; i < 12000; ++i)
        many += i % 997 == 0 ? "needle b\r\n" : "filler text\r\n";
    writeFile(doc("b.txt"), many); // several reads
    writeFile(doc("c.txt"), "");
    writeFile(doc("d.txt"), "needle d\r\n");
    const Seen whole = run(0);
    ASSERT_EQ(whole.result, SearchRunResult::Completed);
    ASSERT_GT(whole.questions, 4);
    // The last pass, one past the final question, is never stopped and so compares two complete
    // runs.
    for (int stopAt = 1; stopAt <= whole.questions + 1; ++stopAt) {
        SCOPED_TRACE(stopAt);
        const Seen ordered = run(stopAt);
        Seen oneByOne;
        {
            // Lives only in this block, so the next pass's ordered run is made without it.
            const ScopedOneThreadScan oracle(scanFilesOneByOne);
            oneByOne = run(stopAt);
        }
        EXPECT_EQ(ordered.result, oneByOne.result);
        EXPECT_EQ(ordered.data, oneByOne.data);
        EXPECT_EQ(ordered.joint, oneByOne.joint);
        EXPECT_EQ(ordered.edit1Writes, oneByOne.edit1Writes);
        EXPECT_EQ(ordered.edit1, oneByOne.edit1);
        EXPECT_EQ(ordered.selected, oneByOne.selected);
        EXPECT_EQ(ordered.fileIndex, oneByOne.fileIndex);
        // Equal counts also show that stopAt meant the same question number in both runs.
        EXPECT_EQ(ordered.questions, oneByOne.questions);
    }
}

} // namespace
} // namespace merivand
