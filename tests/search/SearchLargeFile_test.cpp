#include "search/SearchRun.h"

#include "support/SearchRunFixture.h"

#include "run/FilePieces.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace merivand {
namespace {

using test::writeFile;

// A large file, cut in small pieces here, searched through the window's
// side of the run on several threads: the same Edit1 texts, file list and
// work files as on one thread, where the file is read whole.
class SearchLargeFileTest : public test::SearchRunFixture {
protected:
    SearchLargeFileTest() { state.paths.installDir = ShortString(work() + "/"); }

    struct Seen {
        SearchRunResult result;
        std::string data;
        std::string joint;
        std::vector<std::string> edit1Writes;
        int selected;
    };

    Seen run(const std::string& searchString, unsigned threads)
    {
        fileList.reset();
        edit1Writes.clear();
        SearchRunInputs given = inputs(searchString);
        given.threads = threads;
        given.rules = rules;
        const SearchRunResult result = runSearch(state, given);
        return {result, data(), joint(), edit1Writes, list().selectedIndex()};
    }

    SearchRules rules{};
};

// CR LF lines of the program's own rules, long ones among them, a 0x1A far
// into the file: on four threads in pieces of 100 bytes, what one thread
// gives reading the file whole.
TEST_F(SearchLargeFileTest, TheWorkFilesAreThoseOfTheRunOnOneThread)
{
    std::string text;
    for (int i = 0; i < 600; ++i) {
        std::string line(static_cast<std::size_t>(i * 31 % 320), 'x');
        if (i % 4 == 0)
            line.insert(std::min(line.size(), static_cast<std::size_t>(i * 7 % 300)), "Needle");
        text += line + (i % 5 == 0 ? "\r" : "\r\n");
    }
    text.insert(text.size() * 3 / 4, 1, '\x1A');
    writeFile(doc("a.txt"), "needle first\r\n");
    writeFile(doc("big.txt"), text);
    writeFile(doc("z.txt"), "needle last\r\n");
    for (const SearchRules& given : {SearchRules{}, SearchRules{.anyLineEnd = true, .wholeLine = true}}) {
        rules = given;
        const Seen whole = run("needle", 1);
        ASSERT_EQ(whole.result, SearchRunResult::Completed);
        ASSERT_GT(test::linesOf(whole.data).size(), 50u);
        const ScopedPieceSize pieces(100);
        const Seen split = run("needle", 4);
        EXPECT_EQ(split.result, whole.result);
        EXPECT_EQ(split.data, whole.data);
        EXPECT_EQ(split.joint, whole.joint);
        EXPECT_EQ(split.edit1Writes, whole.edit1Writes);
        EXPECT_EQ(split.selected, whole.selected);
    }
}

} // namespace
} // namespace merivand
