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

// Where the locks go, as the users of one machine meet them.  The fixture
// stands in for the system's places: a root of runtime directories (as
// /run/user, open to all but written by root alone), homes, and a temp
// directory (sticky and open to all, like /tmp).  Each start runs in a child
// process as the user, with the environment changed at will: it must not
// matter.  What another user leaves in the way is made by the test as root
// and handed to that user; the locks it holds are held by the test process.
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
    void TearDown() override { releaseLocks(); }

    void releaseLocks()
    {
        for (int fd : heldLocks)
            ::close(fd);
        heldLocks.clear();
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
    // the case: a start that took it for its own would think itself second.
    void holdLock(const std::string& path, uid_t owner)
    {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0);
        ASSERT_GE(fd, 0) << path;
        heldLocks.push_back(fd);
        ASSERT_EQ(::fchmod(fd, 0666), 0);
        own(path, owner);
        ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    }

    // The places of user `u` in the fixture.
    SingleInstance::Roots rootsOf(uid_t u, bool withHome = true) const
    {
        return {dir.file("run-" + std::to_string(u)), withHome ? dir.file("home-" + std::to_string(u)) : "", tmp};
    }

    // What one user's starts find: 0 when the lock paths are `expected`,
    // the first start is first, and a second start while it runs is not,
    // though it sees another environment.
    int startTwiceAs(uid_t user, const SingleInstance::Roots& roots, const std::vector<std::string>& expected,
                     std::string_view executable = "/x/merivand")
    {
        return test::asUser(user, [&] {
            ::setenv("TMPDIR", dir.file("elsewhere").c_str(), 1);
            ::setenv("XDG_RUNTIME_DIR", roots.runtime.c_str(), 1);
            ::setenv("HOME", roots.home.c_str(), 1);
            const std::vector<std::string> paths = SingleInstance::lockPathsFor(executable, roots);
            if (paths != expected) {
                for (const std::string& path : paths)
                    std::fprintf(stderr, "lock path %s\n", path.c_str());
                return 10;
            }
            SingleInstance first(paths);
            if (!first.isFirst())
                return 11;
            const pid_t second = ::fork();
            if (second == 0) {
                ::unsetenv("TMPDIR");
                ::unsetenv("XDG_RUNTIME_DIR");
                ::setenv("HOME", "/", 1);
                ::_exit(SingleInstance(SingleInstance::lockPathsFor(executable, roots)).isFirst() ? 1 : 0);
            }
            int status = 0;
            if (second < 0 || ::waitpid(second, &status, 0) != second)
                return 13;
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 12;
        });
    }

    // Every way another user (or a leftover) can stand where a lock would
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
            const SingleInstance::Roots roots = rootsOf(u);
            const std::string run = roots.runtime;
            const std::string home = roots.home;
            const std::string cache = home + "/.cache";
            const std::string inHome = cache + "/merivand";
            const std::string inOwnHome = home + "/.merivand";
            const std::string inTemp = tmp + "/merivand-" + std::to_string(u);
            const std::string away = dir.file("away-" + std::to_string(u));
            const auto privateRun = [&] { makeDirectory(run, 0700, u); };
            const auto homeOfTheUser = [&] { makeDirectory(home, 0755, u); };
            const auto awayWithLock = [&] {
                makeDirectory(away, 0777, o);
                holdLock(away + "/" + name, o);
            };
            // Every name of the fallback taken by the other user, each with
            // a lock file of the other's, held.
            const auto everyTempNameTaken = [&] {
                for (const char* suffix : {"", ".1", ".2", ".3", ".4", ".5", ".6", ".7"}) {
                    makeDirectory(inTemp + suffix, 0777, o);
                    holdLock(inTemp + suffix + "/" + name, o);
                }
            };
            struct Case {
                std::string what;
                bool withHome;
                std::vector<std::string> directories; // where the locks go
                std::function<void()> setUp;
                bool secondUser = false; // what is in the way must be another user's
                std::string lockFile = {}; // the file locked in the last directory, when not `name`
            };
            const std::vector<Case> cases = {
                {"runtime directory and home", true, {run, inHome}, [&] { privateRun(); homeOfTheUser(); }},
                {"home alone", true, {inHome}, homeOfTheUser},
                {"runtime directory alone, no home", false, {run}, privateRun},
                {"neither", false, {inTemp}, [] {}},
                {"home that names nothing", true, {inTemp}, [] {}},
                {"runtime directory is a file", true, {inHome},
                 [&] {
                     homeOfTheUser();
                     test::writeFile(run, "");
                     own(run, u);
                 }},
                {"runtime directory open to others", true, {inHome},
                 [&] {
                     homeOfTheUser();
                     makeDirectory(run, 0777, u);
                     holdLock(run + "/" + name, o);
                 }},
                {"runtime directory of another user", true, {inHome},
                 [&] {
                     homeOfTheUser();
                     makeDirectory(run, 0700, o);
                     holdLock(run + "/" + name, o);
                 },
                 true},
                {"runtime directory is a link", true, {inHome},
                 [&] {
                     homeOfTheUser();
                     awayWithLock();
                     makeLink(away, run, u);
                 }},
                {"home open to others", false, {run},
                 [&] {
                     privateRun();
                     makeDirectory(home, 0777, u);
                 }},
                {"home of another user", true, {run},
                 [&] {
                     privateRun();
                     makeDirectory(home, 0755, o);
                 },
                 true},
                {"cache folder of another user", true, {run, inOwnHome},
                 [&] {
                     privateRun();
                     homeOfTheUser();
                     makeDirectory(cache, 0755, o);
                 },
                 true},
                {"cache folder open to others, no runtime directory, every temp name taken", true, {inOwnHome},
                 [&] {
                     homeOfTheUser();
                     makeDirectory(cache, 0777, u);
                     everyTempNameTaken();
                 }},
                {"link in place of the home's lock directory", true, {run},
                 [&] {
                     privateRun();
                     homeOfTheUser();
                     makeDirectory(cache, 0700, u);
                     awayWithLock();
                     makeLink(away, inHome, u);
                 }},
                {"every name in the temp directory taken by another user", true, {inHome},
                 [&] {
                     homeOfTheUser();
                     everyTempNameTaken();
                 },
                 true},
                {"private directory in the temp directory taken by another user, no home", false, {inTemp + ".1"},
                 [&] {
                     makeDirectory(inTemp, 0700, o);
                     holdLock(inTemp + "/" + name, o);
                 },
                 true},
                {"private directory in the temp directory open to others, no home", false, {inTemp + ".1"},
                 [&] {
                     makeDirectory(inTemp, 0777, o);
                     holdLock(inTemp + "/" + name, o);
                 }},
                {"link in place of the private directory, no home", false, {inTemp + ".1"},
                 [&] {
                     awayWithLock();
                     makeLink(away, inTemp, o);
                 }},
                {"lock file of another user", false, {run},
                 [&] {
                     privateRun();
                     holdLock(run + "/" + name, o);
                 },
                 true, name + ".1"},
                {"link in place of the lock file", false, {run},
                 [&] {
                     privateRun();
                     awayWithLock();
                     makeLink(away + "/" + name, run + "/" + name, u);
                 },
                 false, name + ".1"},
                {"directory in place of the lock file", false, {run},
                 [&] {
                     privateRun();
                     makeDirectory(run + "/" + name, 0700, u);
                 },
                 false, name + ".1"},
                {"FIFO in place of the lock file", false, {run},
                 [&] {
                     privateRun();
                     ASSERT_EQ(::mkfifo((run + "/" + name).c_str(), 0600), 0);
                     own(run + "/" + name, u);
                 },
                 false, name + ".1"},
            };
            for (const Case& c : cases) {
                if (c.secondUser != secondUser)
                    continue;
                SCOPED_TRACE("user " + std::to_string(u) + ": " + c.what);
                c.setUp();
                std::vector<std::string> expected;
                for (const std::string& directory : c.directories)
                    expected.push_back(directory + "/" + name);
                EXPECT_EQ(startTwiceAs(u, rootsOf(u, c.withHome), expected), 0);
                // What was made for the locks is the user's alone.
                for (const std::string& directory : c.directories) {
                    struct stat st {};
                    ASSERT_EQ(::lstat(directory.c_str(), &st), 0) << directory;
                    EXPECT_TRUE(S_ISDIR(st.st_mode));
                    EXPECT_EQ(st.st_uid, u);
                    EXPECT_EQ(st.st_mode & 077, 0u) << directory;
                }
                // The next case starts from a clean place.
                releaseLocks();
                std::error_code ignored;
                for (const std::string& path : {run, home, away})
                    std::filesystem::remove_all(path, ignored);
                for (const char* suffix : {"", ".1", ".2", ".3", ".4", ".5", ".6", ".7"})
                    std::filesystem::remove_all(inTemp + suffix, ignored);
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

// Without a place no other user can change (no runtime directory, no home
// of the user's alone, every name in the temp directory taken) no lock is
// held, and isLocked() says so: the program then refuses to run rather
// than run unlocked beside another start.  The names are taken by another
// user's directories when the tests run as root, else by files.
TEST_F(LockPlace, WithoutATrustedPlaceNoLockIsHeld)
{
    const uid_t user = isRoot() ? test::kNobody : ::geteuid();
    const uid_t other = isRoot() ? test::kSecondUser : ::geteuid();
    const std::string inTemp = tmp + "/merivand-" + std::to_string(user);
    for (const char* suffix : {"", ".1", ".2", ".3", ".4", ".5", ".6", ".7"}) {
        if (isRoot()) {
            makeDirectory(inTemp + suffix, 0777, other);
        } else {
            test::writeFile(inTemp + suffix, "");
        }
    }
    const SingleInstance::Roots roots = rootsOf(user, false);
    const int result = test::asUser(user, [&] {
        const std::vector<std::string> paths = SingleInstance::lockPathsFor("/x/merivand", roots);
        const SingleInstance instance(paths);
        return (paths.empty() ? 0 : 1) | (instance.isLocked() ? 2 : 0) | (instance.isFirst() ? 0 : 4);
    });
    EXPECT_EQ(result, 0);

    // A place of the user's own is locked.
    test::TempDir own;
    EXPECT_TRUE(SingleInstance(own.file("x.lock")).isLocked());
}

// A start that ended removes its lock file: the next start makes it anew,
// and the private directory holds nothing between starts.
TEST_F(LockPlace, AnEndedStartLeavesNoLockFile)
{
    const uid_t user = isRoot() ? test::kNobody : ::geteuid();
    const SingleInstance::Roots roots = rootsOf(user, false);
    const std::string inTemp = tmp + "/merivand-" + std::to_string(user);
    for (const char* executable : {"/x/merivand", "/x/merivand", "/y/merivand", "/x/merivand"}) {
        SCOPED_TRACE(executable);
        EXPECT_EQ(startTwiceAs(user, roots, {inTemp + "/" + SingleInstance::lockFileName(user, executable)}, executable),
                  0);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(inTemp), std::filesystem::directory_iterator()), 0);
    }
    // The temp directory holds the one private directory and nothing else.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp), std::filesystem::directory_iterator()), 1);
    struct stat st {};
    ASSERT_EQ(::lstat(inTemp.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, user);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

// The program's own places come from the user id and the user database
// alone: a start with XDG_RUNTIME_DIR, TMPDIR and HOME set and one with none
// of them find the same locks, so the second is not first.
TEST(SingleInstance, TheEnvironmentDoesNotMoveTheLock)
{
    test::TempDir dir;
    const std::string executable = "/x/merivand-environment-" + std::to_string(::getpid());
    const std::vector<std::string> places = SingleInstance::lockPathsFor(executable);
    ASSERT_FALSE(places.empty());
    int ready[2], done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
        ::setenv("TMPDIR", dir.path().c_str(), 1);
        ::setenv("HOME", dir.path().c_str(), 1);
        SingleInstance instance(SingleInstance::lockPathsFor(executable));
        char byte = instance.isFirst() ? 'f' : 's';
        (void)::write(ready[1], &byte, 1);
        (void)::read(done[0], &byte, 1);
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'f');
    {
        const char* saved = std::getenv("XDG_RUNTIME_DIR");
        const std::string runtime = saved ? saved : "";
        ::unsetenv("XDG_RUNTIME_DIR");
        SingleInstance second(SingleInstance::lockPathsFor(executable));
        EXPECT_FALSE(second.isFirst());
        if (saved)
            ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    ASSERT_EQ(::write(done[1], "d", 1), 1);
    ASSERT_EQ(::waitpid(holder, nullptr, 0), holder);
    SingleInstance after(places);
    EXPECT_TRUE(after.isFirst());
    for (int fd : {ready[0], ready[1], done[0], done[1]})
        ::close(fd);
}

} // namespace
} // namespace merivand
