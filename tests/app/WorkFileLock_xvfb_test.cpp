// Two copies of the program, each in a directory of its own (so each is
// the first instance of its executable) and with the same settings: while
// the first runs a long search, a search of the second meets the first's
// lock on the work files, says so in its error box and touches none of
// them; the first's run then ends with its own hit listed.
#include "ProgramUnderX.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace merivand {
namespace {

using test::readFile;
using test::writeFile;

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// Each entry of `directory` by name, with its inode, size, change and
// modification times and its bytes: a write, truncation, mode change or new
// file there changes the text.
std::string directoryState(const std::string& directory)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::ostringstream state;
    for (const std::string& name : names) {
        const std::string path = directory + "/" + name;
        struct stat st {};
        ::lstat(path.c_str(), &st);
        state << name << " inode " << st.st_ino << " mode " << std::oct << (st.st_mode & 07777) << std::dec
              << " size " << st.st_size << " changed " << st.st_ctim.tv_sec << "." << st.st_ctim.tv_nsec
              << " modified " << st.st_mtim.tv_sec << "." << st.st_mtim.tv_nsec << " bytes '" << readFile(path)
              << "'\n";
    }
    return state.str();
}

class WorkFileLock : public test::ProgramUnderX {};

TEST_P(WorkFileLock, ASecondCopyMeetsTheLockAndTouchesNoWorkFile)
{
    // The first's one hit comes first; the TiB after it holds none, so the
    // first writes nothing while it reads it (for minutes).
    writeFile(docs + "/A.TXT", "find a\r\n");
    if (!test::makeSparseFile(docs + "/BIG.DAT", 1024 * kGiB))
        GTEST_SKIP() << "the file system holds no sparse file of 1 TiB";
    const std::string settings = test::searchSettings(docs, work);
    writeFile(tmp.file("merivand.INI"), settings);
    writeFile(work + "/POINTER.TXT", docs + "/A.TXT,1\r\n");
    const std::string secondDirectory = tmp.file("second");
    ASSERT_EQ(::mkdir(secondDirectory.c_str(), 0700), 0);
    const std::string secondProgram = test::installProgramCopy(secondDirectory);
    writeFile(secondDirectory + "/merivand.INI", settings);

    ASSERT_NO_FATAL_FAILURE(startAndSearchFor("find"));
    const auto progress = test::waitForWindow(x.display(), "検索中");
    ASSERT_TRUE(progress) << "no progress window of the first";
    const std::vector<std::string> firstWindows = test::findWindows(x.display(), test::kMainWindowTitle);
    const std::string before = directoryState(work);

    test::ChildProcess second({secondProgram}, env, secondDirectory);
    std::string secondWindow;
    const auto secondWindowUp = [&] {
        for (const std::string& id : test::findWindows(x.display(), test::kMainWindowTitle)) {
            if (std::find(firstWindows.begin(), firstWindows.end(), id) == firstWindows.end())
                secondWindow = id;
        }
        return !secondWindow.empty();
    };
    ASSERT_TRUE(test::waitUntil(secondWindowUp, std::chrono::seconds(60), std::chrono::milliseconds(100)))
        << "no main window of the second copy";
    test::searchFromMainWindow(x.display(), secondWindow, "find");

    const auto box = test::waitForWindow(x.display(), "^Merivand$");
    ASSERT_TRUE(box) << "no error box of the second copy";
    EXPECT_TRUE(test::showsErrorMessage(x.display(), *box, program, env,
                                        "ほかの検索が作業ファイル " + work
                                            + "/JOINT.TXT に書き込んでいます。その検索が終わってから実行して下さい"))
        << "the box does not say that another search writes the work files";
    EXPECT_EQ(directoryState(work), before);
    test::typeKeys(x.display(), *box, {"Return"});
    EXPECT_TRUE(test::waitUntilGone(x.display(), "^Merivand$"));
    EXPECT_TRUE(second.running());
    EXPECT_EQ(test::findWindows(x.display(), "検索中").size(), 1u) << "the second ran a search";

    // The first's run, stopped, lists its own hit alone.
    test::typeKeys(x.display(), *progress, {"Escape"});
    const auto note = test::waitForWindow(x.display(), "^Merivand$");
    ASSERT_TRUE(note) << "no note that the first's list is partial";
    test::typeKeys(x.display(), *note, {"Return"});
    ASSERT_TRUE(test::waitForWindow(x.display(), test::kResultListTitle)) << "no result list of the first";
    EXPECT_EQ(readFile(work + "/DATA.TXT"), "find a\r\n");
    EXPECT_EQ(readFile(work + "/JOINT.TXT"), docs + "/A.TXT,1\r\n");
    EXPECT_TRUE(merivand->running());
}

INSTANTIATE_TEST_SUITE_P(, WorkFileLock, ::testing::ValuesIn(test::kEveryWindowManager),
                         [](const auto& info) { return test::windowManagerName(info.param); });

} // namespace
} // namespace merivand
