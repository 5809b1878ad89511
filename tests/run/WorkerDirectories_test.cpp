#include "run/WorkerDirectories.h"

#include "platform/OpenDirectory.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace merivand {
namespace {

using test::TempDir;

// Whether `fd` is open on the file that `path` names.
bool isOpenOn(int fd, const std::string& path)
{
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev
        && open.st_ino == named.st_ino;
}

// Whether the file `name` opens in the directory open as `fd`.
bool opensIn(int fd, const char* name)
{
    const int file = ::openat(fd, name, O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    ::close(file);
    return true;
}

class WorkerDirectoriesTest : public ::testing::Test {
protected:
    WorkerDirectoriesTest()
    {
        for (const char* d : {"/a", "/b"}) {
            ::mkdir((dir.path() + d).c_str(), 0700);
            test::writeFile(dir.path() + d + "/f.txt", "f");
        }
    }
    TempDir dir;
    const std::string work = dir.file("work");
};

// A worker opens the files of the chosen directory in a table of its own,
// which holds nothing else of the process (a work file open on the calling
// thread, say); the calling thread keeps the shared table, even asked.
TEST_F(WorkerDirectoriesTest, WithoutSubfoldersAWorkerKeepsOnlyTheChosenDirectory)
{
    const std::shared_ptr<const OpenDirectory> chosen = OpenDirectory::open(dir.file("a"));
    ASSERT_TRUE(chosen);
    const int workFile = ::open(work.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(workFile, 0);
    WorkerDirectories directories(2, false);
    bool opens = false, workFileThere = true;
    std::thread([&] {
        const int fd = directories.descriptorOf(0, chosen.get(), 0);
        opens = fd == chosen->fd() && opensIn(fd, "f.txt");
        workFileThere = isOpenOn(workFile, work);
    }).join();
    EXPECT_TRUE(opens);
    EXPECT_FALSE(workFileThere);
    EXPECT_EQ(directories.descriptorOf(1, chosen.get(), 0), chosen->fd());
    EXPECT_TRUE(isOpenOn(workFile, work));
    EXPECT_EQ(directories.descriptorOf(1, nullptr, 0), -1);
    ::close(workFile);
}

// With Subfolders a worker reaches each directory the walk opens on the
// calling thread after the worker took its own table, which does not hold
// it, through the copy it makes there once per directory.
TEST_F(WorkerDirectoriesTest, WithSubfoldersAWorkerReachesEachDirectoryOpenedMeanwhile)
{
    const std::shared_ptr<const OpenDirectory> a = OpenDirectory::open(dir.file("a"));
    ASSERT_TRUE(a);
    WorkerDirectories directories(1, true);
    std::shared_ptr<const OpenDirectory> b;
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false, reachesA = false, bInItsTable = true, reachesB = false, copiedOnce = false;
    std::thread worker([&] {
        reachesA = isOpenOn(directories.descriptorOf(0, a.get(), 0), dir.file("a"));
        std::unique_lock lock(mutex);
        started = true;
        changed.notify_all();
        changed.wait(lock, [&] { return b != nullptr; });
        bInItsTable = isOpenOn(b->fd(), dir.file("b"));
        const int copy = directories.descriptorOf(0, b.get(), 1);
        reachesB = isOpenOn(copy, dir.file("b")) && opensIn(copy, "f.txt");
        copiedOnce = directories.descriptorOf(0, b.get(), 1) == copy;
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return started; });
        b = OpenDirectory::open(dir.file("b"));
        changed.notify_all();
    }
    worker.join();
    ASSERT_TRUE(b);
    EXPECT_TRUE(reachesA);
    EXPECT_FALSE(bInItsTable);
    EXPECT_TRUE(reachesB);
    EXPECT_TRUE(copiedOnce);
}

} // namespace
} // namespace merivand
