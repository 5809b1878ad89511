// The whole program started under a file-size limit (prlimit --fsize) that
// the hit lines of one search pass: the write past the limit fails, the run
// ends with the disk-full error box, and the program runs on.
#include "ProgramUnderX.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

namespace merivand {
namespace {

using test::writeFile;

constexpr const char* kFileSizeLimit = "65536";

class FileSizeLimit : public test::ProgramUnderX {};

TEST_P(FileSizeLimit, AWritePastTheLimitEndsTheRunWithTheDiskFullError)
{
    // 4,000 hit lines of 40 bytes: 160 KB for DataFile, more for JointFile.
    std::string lines;
    for (int n = 0; n < 4000; ++n) {
        const std::string number = std::to_string(10000 + n);
        lines += "find line " + number + std::string(25, '.') + "\r\n";
    }
    writeFile(docs + "/MANY.TXT", lines);
    writeFile(tmp.file("merivand.INI"), test::searchSettings(docs, work));

    merivand.emplace(std::vector<std::string>{"/usr/bin/prlimit", std::string("--fsize=") + kFileSizeLimit, "--",
                                              program},
                     env, tmp.path());
    const auto mainWindow = test::waitForWindow(x.display(), test::kMainWindowTitle);
    ASSERT_TRUE(mainWindow) << "no main window";
    test::searchFromMainWindow(x.display(), *mainWindow, "find");

    const auto box = test::waitForWindow(x.display(), "^Merivand$");
    ASSERT_TRUE(box) << "no error box (the program " << (merivand->running() ? "runs" : "has ended") << ")";
    EXPECT_TRUE(test::showsErrorMessage(x.display(), *box, program, env, "ディスクがいっぱいです"))
        << "the box does not show the disk-full error";
    // JointFile, whose lines are the longer, reached the limit and went no
    // further: the write past it failed with EFBIG.
    struct stat joint {};
    ASSERT_EQ(::stat((work + "/JOINT.TXT").c_str(), &joint), 0);
    EXPECT_EQ(std::to_string(joint.st_size), kFileSizeLimit);

    // OK closes the box; the main window is still up, with no result list.
    test::typeKeys(x.display(), *box, {"Return"});
    EXPECT_TRUE(test::waitUntilGone(x.display(), "^Merivand$"));
    EXPECT_TRUE(test::findWindows(x.display(), test::kResultListTitle).empty());
    EXPECT_EQ(test::findWindows(x.display(), test::kMainWindowTitle).size(), 1u);
    EXPECT_TRUE(merivand->running());
}

INSTANTIATE_TEST_SUITE_P(, FileSizeLimit, ::testing::ValuesIn(test::kEveryWindowManager),
                         [](const auto& info) { return test::windowManagerName(info.param); });

} // namespace
} // namespace merivand
