#include "platform/OwnDescriptors.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace merivand {
namespace {

using test::TempDir;

bool isOpen(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

// Whether `fd` is open on the file that `path` names.
bool isOpenOn(int fd, const std::string& path)
{
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev
        && open.st_ino == named.st_ino;
}

// A thread with a table of its own reaches the directory it kept (and the
// standard descriptors) and nothing else of the process's; what it opens
// the process does not see.  A locked file it held a copy of is free for
// another lock as soon as the process closes it, once the thread has
// ended: the thread kept no copy.
TEST(OwnDescriptors, AThreadKeepsTheDirectoryItNamesAndNothingElse)
{
    TempDir dir;
    test::writeFile(dir.file("a.txt"), "a");
    const int directory = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int locked = ::open(dir.file("locked").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(directory, 0);
    ASSERT_GE(locked, 0);
    ASSERT_EQ(::flock(locked, LOCK_EX | LOCK_NB), 0);

    bool taken = false, keptOpen = false, standardOpen = false, othersOpen = true;
    bool openedThereIsOpen = false;
    int openedThere = -1;
    std::thread([&] {
        taken = takeOwnDescriptors({directory});
        keptOpen = isOpen(directory);
        standardOpen = isOpen(0) && isOpen(1) && isOpen(2);
        othersOpen = isOpen(locked);
        openedThere = ::openat(directory, "a.txt", O_RDONLY | O_CLOEXEC);
        openedThereIsOpen = isOpenOn(openedThere, dir.file("a.txt"));
    }).join();
    ASSERT_TRUE(taken);
    EXPECT_TRUE(keptOpen);
    EXPECT_TRUE(standardOpen);
    EXPECT_FALSE(othersOpen);
    EXPECT_TRUE(openedThereIsOpen);
    EXPECT_FALSE(isOpenOn(openedThere, dir.file("a.txt")));
    EXPECT_TRUE(isOpen(directory));
    EXPECT_TRUE(isOpen(locked));

    ::close(locked);
    const int again = ::open(dir.file("locked").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(again, 0);
    EXPECT_EQ(::flock(again, LOCK_EX | LOCK_NB), 0);
    ::close(again);
    ::close(directory);
}

// A directory the first thread opens after a thread took a table of its
// own is not in that table, and is copied into it through the process's
// descriptor: the copy opens the directory's files.  Only the first thread
// opens that descriptor.
TEST(OwnDescriptors, AThreadCopiesADirectoryTheFirstThreadOpenedLater)
{
    TempDir dir;
    test::writeFile(dir.file("a.txt"), "a");
    const int process = openProcessDescriptor();
    ASSERT_GE(process, 0);
    std::mutex mutex;
    std::condition_variable changed;
    bool taken = false, opened = false;
    int directory = -1;
    bool copiedOpens = false, uncopiedOpens = true;
    int onOtherThread = 0;
    std::thread thread([&] {
        onOtherThread = openProcessDescriptor();
        std::unique_lock lock(mutex);
        taken = takeOwnDescriptors({process});
        changed.notify_all();
        changed.wait(lock, [&] { return opened; });
        uncopiedOpens = isOpenOn(directory, dir.path());
        const int copy = copyProcessDescriptor(process, directory);
        const int file = ::openat(copy, "a.txt", O_RDONLY | O_CLOEXEC);
        copiedOpens = isOpenOn(file, dir.file("a.txt"));
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return taken; });
        directory = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        opened = true;
        changed.notify_all();
    }
    thread.join();
    EXPECT_EQ(onOtherThread, -1);
    EXPECT_TRUE(taken);
    EXPECT_FALSE(uncopiedOpens);
    EXPECT_TRUE(copiedOpens);
    closeOwnDescriptor(directory);
    closeOwnDescriptor(process);
}

// Nothing to keep (no directory) keeps the shared table.
TEST(OwnDescriptors, NoDirectoryKeepsTheSharedTable)
{
    bool taken = true;
    std::thread([&] { taken = takeOwnDescriptors({-1}); }).join();
    EXPECT_FALSE(taken);
}

} // namespace
} // namespace merivand
