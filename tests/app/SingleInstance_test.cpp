#include "app/SingleInstance.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <set>

#include <csignal>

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

TEST(SingleInstance, LockDirectoryIsTheRuntimeDirectoryWhenThereIsOne)
{
    test::TempDir dir;
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string previous = saved ? saved : "";
    struct Case {
        std::string runtime; // "" unsets it
        bool expectRuntime;
    };
    const Case cases[] = {{dir.path(), true}, {dir.file("missing"), false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.runtime);
        if (c.runtime.empty())
            ::unsetenv("XDG_RUNTIME_DIR");
        else
            ::setenv("XDG_RUNTIME_DIR", c.runtime.c_str(), 1);
        const std::string where = SingleInstance::lockDirectory();
        if (c.expectRuntime)
            EXPECT_EQ(where, c.runtime);
        else
            EXPECT_NE(where, c.runtime);
        EXPECT_FALSE(where.empty());
        EXPECT_EQ(SingleInstance::lockPathFor("/x/merivand").rfind(where + "/merivand-", 0), 0u);
    }
    if (saved)
        ::setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
}

} // namespace
} // namespace merivand
