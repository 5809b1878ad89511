#include "search/SearchRun.h"

#include "support/SearchRunFixture.h"

#include "platform/CodePage.h"
#include "scan/PatternMatcher.h"
#include "run/SearchSource.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace merivand {
namespace {

using test::readFile;
using test::writeFile;

// The search run with Regex or WholeWord on, on one thread or several.
class SearchPatternsTest : public test::SearchRunFixture {
protected:
    SearchPatternsTest() { state.paths.installDir = ShortString(work() + "/"); }

    SearchRunResult run(const std::string& searchString, bool caseSensitive = false)
    {
        SearchRunInputs given = inputs(searchString, caseSensitive);
        given.threads = threads;
        given.rules = rules;
        given.observer = observer;
        return runSearch(state, given);
    }

    unsigned threads = 1;
    SearchRules rules{.regex = true};
    SearchRunObserver* observer = nullptr;
};

TEST_F(SearchPatternsTest, WritesTheLinesThePatternMatchesOnOneThreadAndOnMany)
{
    writeFile(doc("a.txt"), "on 2026-12-20 we met\r\nno date\r\n1999-1-1\r\nand 1999-01-01\r\n");
    writeFile(doc("b.txt"), "nothing\r\n2000-02-29 leap\r\n");
    for (const unsigned n : {1u, 4u}) {
        SCOPED_TRACE(n);
        threads = n;
        fileList.reset();
        ASSERT_EQ(run("[0-9]{4}-[0-9]{2}-[0-9]{2}"), SearchRunResult::Completed);
        EXPECT_EQ(data(), "on 2026-12-20 we met\r\nand 1999-01-01\r\n2000-02-29 leap\r\n");
        EXPECT_EQ(joint(), doc("a.txt") + ",1\r\n" + doc("a.txt") + ",4\r\n" + doc("b.txt") + ",2\r\n");
    }
}

TEST_F(SearchPatternsTest, WholeWordAppliesToPlainStringsAndToPatterns)
{
    writeFile(doc("a.txt"), "cat\r\nconcatenate\r\nthe CAT sat\r\ncat_x\r\ncats\r\n");
    rules = {.wholeWord = true};
    ASSERT_EQ(run("cat"), SearchRunResult::Completed);
    EXPECT_EQ(data(), "cat\r\nthe CAT sat\r\n");
    rules = {.regex = true, .wholeWord = true};
    ASSERT_EQ(run("cats?", true), SearchRunResult::Completed);
    EXPECT_EQ(data(), "cat\r\ncats\r\n");
}

TEST_F(SearchPatternsTest, AnInvalidPatternIsRefusedBeforeAnyWorkFileIsTouched)
{
    writeFile(doc("a.txt"), "a(b\r\n");
    writeFile(state.paths.dataFile.bytes(), "old\r\n");
    writeFile(state.paths.jointFile.bytes(), "old,1\r\n");
    try {
        run("a(b");
        FAIL() << "no error";
    } catch (const PatternError& error) {
        EXPECT_EQ(error.message(), programText("正規表現に誤りがあります（終わり）: ( が ) で閉じられていません"));
    }
    EXPECT_EQ(data(), "old\r\n");
    EXPECT_EQ(joint(), "old,1\r\n");
    EXPECT_TRUE(state.dataFile.path().empty()); // not even bound
    EXPECT_TRUE(edit1Writes.empty());
    // Without Regex it is a plain string.
    rules = {};
    ASSERT_EQ(run("a(b"), SearchRunResult::Completed);
    EXPECT_EQ(data(), "a(b\r\n");
}

// (a+)+$ on lines of a's that end otherwise tries every way of cutting the
// a's into groups: the run ends at the first such line with an error that
// names it, on one thread and on several, keeping the hits before it.
TEST_F(SearchPatternsTest, APatternThatBacktracksWithoutEndEndsTheRunWithAnError)
{
    std::string lines = "aaaa\r\n";
    for (int i = 0; i < 2000; ++i)
        lines += std::string(39, 'a') + "b\r\n"; // 41 bytes with the line end
    writeFile(doc("a.txt"), "aa\r\n");
    writeFile(doc("b.txt"), lines);
    for (const unsigned n : {1u, 4u}) {
        SCOPED_TRACE(n);
        threads = n;
        fileList.reset();
        try {
            run("(a+)+$");
            FAIL() << "no error";
        } catch (const PatternWorkExceeded& error) {
            EXPECT_EQ(error.lineNumber(), 2);
            EXPECT_EQ(error.message(), programText("正規表現の照合に手間がかかりすぎるため、検索を中止しました（")
                    + doc("b.txt") + " 2" + programText(" 行目）"));
        }
        state.dataFile.close();
        state.jointFile.close();
    }
}

// A watcher that stops the run at its n-th question.
struct StopAtQuestion : SearchRunObserver {
    explicit StopAtQuestion(int n) : n(n) {}
    bool stopRequested(const SearchProgress&) override { return ++asked >= n; }
    int n;
    int asked = 0;
};

// The questions come between lines while they are matched, not only
// between reads: a block of lines that each take long to match is stopped
// within it.
TEST_F(SearchPatternsTest, TheRunIsAskedToStopBetweenTheLinesOfABlock)
{
    std::string lines;
    for (int i = 0; i < 1000; ++i)
        lines += "hit " + std::to_string(i) + "\r\n";
    writeFile(doc("a.txt"), lines); // one read
    StopAtQuestion stop(4);
    observer = &stop;
    ASSERT_EQ(run("h.t"), SearchRunResult::Stopped);
    // Asked before the file, before each of its two reads (the second
    // finds its end), then after the first 16 lines.
    EXPECT_EQ(test::linesOf(data()).size(), 16u);
}

} // namespace
} // namespace merivand
