// The whole program as a real process on a private X server, over a run
// long enough to see: a sparse file of tens of GiB.  The progress window
// appears, Esc stops the run, a note says the list is partial, and the
// result list opens with the hits found before the stop.
#include "ProgramUnderX.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace merivand {
namespace {

using test::linesOf;
using test::makeSparseFile;
using test::readFile;
using test::writeFile;

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

class LongRun : public test::ProgramUnderX {};

TEST_P(LongRun, EscOnTheProgressWindowListsTheHitsFoundSoFar)
{
    // 64 GiB: minutes of reading, far longer than the test takes.  The line
    // at offset 0 is a hit of the first block read.
    writeFile(docs + "/A.TXT", "find a\r\n");
    if (!makeSparseFile(docs + "/BIG.DAT", 64 * kGiB, "\r\nfind big\r\n"))
        GTEST_SKIP() << "the file system holds no sparse file of 64 GiB";
    writeFile(docs + "/Z.TXT", "find z\r\n");
    writeFile(tmp.file("merivand.INI"), test::searchSettings(docs, work));

    ASSERT_NO_FATAL_FAILURE(startAndSearchFor("find"));

    const auto progress = test::waitForWindow(x.display(), "検索中");
    ASSERT_TRUE(progress) << "no progress window";
    test::typeKeys(x.display(), *progress, {"Escape"});
    EXPECT_TRUE(test::waitUntilGone(x.display(), "検索中"));

    // The note, titled with the application title; OK closes it.
    const auto note = test::waitForWindow(x.display(), "^Merivand$");
    ASSERT_TRUE(note) << "no note that the list is partial";
    test::typeKeys(x.display(), *note, {"Return"});

    const auto resultList = test::waitForWindow(x.display(), test::kResultListTitle);
    ASSERT_TRUE(resultList) << "no result list";
    // A.TXT's hit, then BIG.DAT's hits up to the stop; Z.TXT never had its
    // turn.  Each DataFile line has its JointFile record.
    const std::vector<std::string> data = linesOf(readFile(work + "/DATA.TXT"));
    const std::vector<std::string> joint = linesOf(readFile(work + "/JOINT.TXT"));
    ASSERT_GE(data.size(), 2u);
    ASSERT_EQ(joint.size(), data.size());
    EXPECT_EQ(data[0], "find a");
    EXPECT_EQ(joint[0], docs + "/A.TXT,1");
    for (std::size_t k = 1; k < data.size(); ++k) {
        EXPECT_EQ(data[k], "find big");
        EXPECT_EQ(joint[k].substr(0, joint[k].find(',')), docs + "/BIG.DAT");
    }
    EXPECT_EQ(joint[1], docs + "/BIG.DAT,2");
    EXPECT_TRUE(merivand->running());
}

INSTANTIATE_TEST_SUITE_P(, LongRun, ::testing::ValuesIn(test::kEveryWindowManager),
                         [](const auto& info) { return test::windowManagerName(info.param); });

} // namespace
} // namespace merivand
