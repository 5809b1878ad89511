#include "app/SingleInstance.h"

#include "support/OrdinaryUser.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace merivand {
namespace {

TEST(SingleInstance, SecondHolderOfTheSameLockIsRefusedUntilTheFirstEnds)
{
    test::TempDir dir;
    const std::string lock = dir.file("x.lock");
    auto first = std::make_unique<SingleInstance>(lock);
    EXPECT_TRUE(first->isFirst());
    {
        SingleInstance second(lock);
        EXPECT_FALSE(second.isFirst());
    }
    // Another lock file is another program.
    SingleInstance elsewhere(dir.file("y.lock"));
    EXPECT_TRUE(elsewhere.isFirst());

    first.reset();
    SingleInstance third(lock);
    EXPECT_TRUE(third.isFirst());
}

TEST(SingleInstance, AnotherProcessIsRefusedWhileTheLockIsHeld)
{
    test::TempDir dir;
    const std::string lock = dir.file("x.lock");
    SingleInstance first(lock);
    ASSERT_TRUE(first.isFirst());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SingleInstance second(lock);
        ::_exit(second.isFirst() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(SingleInstance, TheLockIsNotHandedToStartedPrograms)
{
    test::TempDir dir;
    const std::string lock = dir.file("x.lock");
    std::optional<SingleInstance> first(std::in_place, lock);
    ASSERT_TRUE(first->isFirst());
    // A program started from here (an editor) runs on after we end.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        ::dup2(ready[1], STDOUT_FILENO);
        ::execl("/bin/sh", "sh", "-c", "echo started; exec sleep 30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1); // the program runs: exec has happened
    first.reset();
    SingleInstance next(lock);
    EXPECT_TRUE(next.isFirst());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
}

TEST(SingleInstance, LockFileNameComesFromTheUserAndTheExecutable)
{
    struct Case {
        unsigned uid;
        const char* executable;
    };
    const Case cases[] = {{0, "/usr/bin/merivand"}, {1000, "/usr/bin/merivand"}, {1000, "/opt/m/merivand"},
                          {1000, "/opt/m/merivand2"}, {1000, ""}};
    std::set<std::string> names;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.executable);
        const std::string name = SingleInstance::lockFileName(c.uid, c.executable);
        EXPECT_EQ(name, SingleInstance::lockFileName(c.uid, c.executable)); // stable
        EXPECT_EQ(name.rfind("merivand-" + std::to_string(c.uid) + "-", 0), 0u) << name;
        EXPECT_EQ(name.substr(name.size() - 5), ".lock");
        EXPECT_EQ(name.find('/'), std::string::npos);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), std::size(cases));
}

// Where the lock goes, as the users of one machine meet it.  The fixture is
// a temp directory of its own (sticky and open to all, like /tmp) and room
// for runtime directories; each start runs in a child process as the user
// with TMPDIR and XDG_RUNTIME_DIR set as the case says.  What another user
// leaves in the way is made by the test as root and handed to that user;
// the locks it holds are held by the test process itself.
class LockPlace : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string tmp = dir.file("tmp");
    std::vector<int> heldLocks;

    void SetUp() override
    {
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(tmp.c_str(), 0), 0);
        ASSERT_EQ(::chmod(tmp.c_str(), 01777), 0);
    }
    void TearDown() override
    {
        for (int fd : heldLocks)
            ::close(fd);
    }

    static bool isRoot() { return ::geteuid() == 0; }

    static void own(const std::string& path, uid_t owner)
    {
        if (owner != ::geteuid()) {
            ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0) << path;
        }
    }
    static void makeDirectory(const std::string& path, mode_t mode, uid_t owner)
    {
        ASSERT_EQ(::mkdir(path.c_str(), 0), 0) << path;
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        own(path, owner);
    }
    static void makeLink(const std::string& target, const std::string& path, uid_t owner)
    {
        ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
        own(path, owner);
    }
    // A lock file of `owner`'s that anyone may open, locked for the rest of
    // the test: a start that took it for its own would think itself second.
    void holdLock(const std::string& path, uid_t owner)
    {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0);
        ASSERT_GE(fd, 0) << path;
        heldLocks.push_back(fd);
        ASSERT_EQ(::fchmod(fd, 0666), 0);
        own(path, owner);
        ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    }

    // What one user's starts find: 0 when the lock path is `expected`, the
    // first start is first and a second start while it runs is not.
    int startTwiceAs(uid_t user, const std::string& runtime, const std::string& expected,
                     std::string_view executable = "/x/merivand")
    {
        return test::asUser(user, [&] {
            ::setenv("TMPDIR", tmp.c_str(), 1);
            if (runtime.empty())
                ::unsetenv("XDG_RUNTIME_DIR");
            else
                ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            const std::string path = SingleInstance::lockPathFor(executable);
            if (path != expected) {
                std::fprintf(stderr, "lock path %s\n", path.c_str());
                return 10;
            }
            SingleInstance first(path);
            if (!first.isFirst())
                return 11;
            const pid_t second = ::fork();
            if (second == 0)
                ::_exit(SingleInstance(SingleInstance::lockPathFor(executable)).isFirst() ? 1 : 0);
            int status = 0;
            if (second < 0 || ::waitpid(second, &status, 0) != second)
                return 13;
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 12;
        });
    }

    // Every way another user (or a leftover) can stand where the lock would
    // go, those that need a second user's files or the others.  In each the
    // program starts, and the same user's two starts still make one
    // instance.  As root this runs for two ordinary users in turn, each the
    // other's intruder.
    void checkEveryCase(bool secondUser)
    {
        struct Users {
            uid_t user;
            uid_t other;
        };
        std::vector<Users> roles{{::geteuid(), ::geteuid()}};
        if (isRoot())
            roles = {{test::kNobody, test::kSecondUser}, {test::kSecondUser, test::kNobody}};

        for (const Users& who : roles) {
            const uid_t u = who.user;
            const uid_t o = who.other;
            const std::string name = SingleInstance::lockFileName(u, "/x/merivand");
            const std::string inTemp = tmp + "/merivand-" + std::to_string(u);
            struct Case {
                std::string what;
                std::string runtime; // XDG_RUNTIME_DIR, "" unsets it
                std::string directory; // where the lock goes
                std::string lockFile;  // the file locked there
                std::function<void()> setUp;
                bool secondUser = false; // what is in the way must be another user's
            };
            const std::string run = dir.file("run-" + std::to_string(u));
            const std::string away = dir.file("away-" + std::to_string(u));
            const auto privateRun = [&] { makeDirectory(run, 0700, u); };
            const auto awayWithLock = [&] {
                makeDirectory(away, 0777, o);
                holdLock(away + "/" + name, o);
            };
            const std::vector<Case> cases = {
                {"runtime directory of the user's own", run, run, name, privateRun},
                {"no runtime directory", "", inTemp, name, [] {}},
                {"runtime directory names nothing", dir.file("missing"), inTemp, name, [] {}},
                {"runtime directory is a file", run, inTemp, name,
                 [&] {
                     test::writeFile(run, "");
                     own(run, u);
                 }},
                {"runtime directory open to others", run, inTemp, name,
                 [&] {
                     makeDirectory(run, 0777, u);
                     holdLock(run + "/" + name, o);
                 }},
                {"runtime directory of another user", away, inTemp, name,
                 [&] {
                     makeDirectory(away, 0700, o);
                     holdLock(away + "/" + name, o);
                 },
                 true},
                {"runtime directory is a link", run, inTemp, name,
                 [&] {
                     awayWithLock();
                     makeLink(away, run, u);
                 }},
                {"private directory in the temp directory taken by another user", "", inTemp + ".1", name,
                 [&] {
                     makeDirectory(inTemp, 0700, o);
                     holdLock(inTemp + "/" + name, o);
                 },
                 true},
                {"private directory in the temp directory open to others", "", inTemp + ".1", name,
                 [&] {
                     makeDirectory(inTemp, 0777, o);
                     holdLock(inTemp + "/" + name, o);
                 }},
                {"link in place of the private directory", "", inTemp + ".1", name,
                 [&] {
                     awayWithLock();
                     makeLink(away, inTemp, o);
                 }},
                {"lock file of another user", run, run, name + ".1",
                 [&] {
                     privateRun();
                     holdLock(run + "/" + name, o);
                 },
                 true},
                {"link in place of the lock file", run, run, name + ".1",
                 [&] {
                     privateRun();
                     awayWithLock();
                     makeLink(away + "/" + name, run + "/" + name, u);
                 }},
                {"directory in place of the lock file", run, run, name + ".1",
                 [&] {
                     privateRun();
                     makeDirectory(run + "/" + name, 0700, u);
                 }},
                {"FIFO in place of the lock file", run, run, name + ".1",
                 [&] {
                     privateRun();
                     ASSERT_EQ(::mkfifo((run + "/" + name).c_str(), 0600), 0);
                     own(run + "/" + name, u);
                 }},
            };
            for (const Case& c : cases) {
                if (c.secondUser != secondUser)
                    continue;
                SCOPED_TRACE("user " + std::to_string(u) + ": " + c.what);
                c.setUp();
                EXPECT_EQ(startTwiceAs(u, c.runtime, c.directory + "/" + name), 0);
                struct stat st {};
                ASSERT_EQ(::lstat((c.directory + "/" + c.lockFile).c_str(), &st), 0);
                EXPECT_TRUE(S_ISREG(st.st_mode));
                EXPECT_EQ(st.st_uid, u);
                // The next case starts from a clean place.
                for (int fd : heldLocks)
                    ::close(fd);
                heldLocks.clear();
                std::error_code ignored;
                for (const std::string& path : {run, away, inTemp, inTemp + ".1"})
                    std::filesystem::remove_all(path, ignored);
            }
        }
    }
};

TEST_F(LockPlace, LinksFilesAndOpenDirectoriesInTheWayAreNeverTrusted)
{
    checkEveryCase(false);
}

// Files of another user can only be made by root: the suite runs as root.
TEST_F(LockPlace, AnotherUsersDirectoryOrLockFileIsNeverTrusted)
{
    if (!isRoot())
        GTEST_SKIP() << "making another user's files needs root";
    checkEveryCase(true);
}

// A start that ended leaves its lock file for the next: one file per
// executable, and nothing more in the private directory.
TEST_F(LockPlace, OneLockFilePerExecutableIsReused)
{
    const uid_t user = isRoot() ? test::kNobody : ::geteuid();
    const std::string inTemp = tmp + "/merivand-" + std::to_string(user);
    for (const char* executable : {"/x/merivand", "/x/merivand", "/y/merivand", "/x/merivand"}) {
        SCOPED_TRACE(executable);
        EXPECT_EQ(startTwiceAs(user, "", inTemp + "/" + SingleInstance::lockFileName(user, executable), executable), 0);
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(inTemp))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected{SingleInstance::lockFileName(user, "/x/merivand"),
                                      SingleInstance::lockFileName(user, "/y/merivand")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    // The temp directory holds the one private directory and nothing else.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp), std::filesystem::directory_iterator()), 1);
    struct stat st {};
    ASSERT_EQ(::lstat(inTemp.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, user);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

} // namespace
} // namespace merivand
