// The whole program walking a tree of 200,000 empty directories with
// Subfolders on, a walk of seconds that finds no file: the progress window
// appears over the walk, and a click on its stop button ends the run with
// the note that it was stopped, then the result list.
#include "ProgramUnderX.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace merivand {
namespace {

using test::writeFile;

constexpr int kTopDirectories = 400;
constexpr int kDirectoriesInEach = 500;
constexpr long kTmpfsMagic = 0x01021994;

// Where the tree is made: a memory file system when there is one, where
// 200,000 directories are made and removed in about a second each (on a
// busy disk, minutes); the system temp directory otherwise.
std::string treeParent()
{
    struct statfs fs {};
    if (::statfs("/dev/shm", &fs) == 0 && fs.f_type == kTmpfsMagic && ::access("/dev/shm", W_OK | X_OK) == 0)
        return "/dev/shm";
    return std::filesystem::temp_directory_path().string();
}

void makeEmptyDirectories(const std::string& root)
{
    for (int top = 0; top < kTopDirectories; ++top) {
        const std::string directory = root + "/d" + std::to_string(1000 + top);
        ASSERT_EQ(::mkdir(directory.c_str(), 0700), 0) << directory;
        for (int below = 0; below < kDirectoriesInEach; ++below) {
            const std::string name = directory + "/" + std::to_string(1000 + below);
            ASSERT_EQ(::mkdir(name.c_str(), 0700), 0) << name;
        }
    }
}

class WalkProgress : public test::ProgramUnderX {
protected:
    // The stop button, centred in the progress window's last row, 13 pixels
    // above its bottom edge and 35 high.
    void clickStop(const std::string& progress)
    {
        const std::optional<test::WindowFrame> frame = test::readWindowFrame(x.display(), progress);
        ASSERT_TRUE(frame) << "the progress window is gone";
        test::clickAt(x.display(), progress, frame->width / 2, frame->height - 13 - 35 / 2);
    }

    test::TempDir tree{treeParent()};
};

TEST_P(WalkProgress, AClickOnStopEndsAWalkOfEmptyDirectories)
{
    ASSERT_NO_FATAL_FAILURE(makeEmptyDirectories(tree.path()));
    writeFile(tmp.file("merivand.INI"), test::searchSettings(tree.path(), work, "[Search]\r\nSubfolders=1\r\n"));

    ASSERT_NO_FATAL_FAILURE(startAndSearchFor("find"));

    const auto progress = test::waitForWindow(x.display(), "検索中");
    ASSERT_TRUE(progress) << "no progress window over the walk";
    ASSERT_NO_FATAL_FAILURE(clickStop(*progress));
    EXPECT_TRUE(test::waitUntilGone(x.display(), "検索中"));

    // The tree holds no file: only a run stopped in the walk shows a note
    // before the (empty) result list.
    const auto note = test::waitForWindow(x.display(), "^Merivand$");
    ASSERT_TRUE(note) << "no note that the run was stopped";
    EXPECT_TRUE(test::findWindows(x.display(), test::kResultListTitle).empty());
    test::typeKeys(x.display(), *note, {"Return"});

    EXPECT_TRUE(test::waitForWindow(x.display(), test::kResultListTitle)) << "no result list";
    EXPECT_TRUE(merivand->running());
}

INSTANTIATE_TEST_SUITE_P(, WalkProgress, ::testing::ValuesIn(test::kEveryWindowManager),
                         [](const auto& info) { return test::windowManagerName(info.param); });

} // namespace
} // namespace merivand
