/*
 * Starts a small recording program through startDetached and checks what reached it: arguments,
 * working directory, descriptors, signal mask and parent. The started program runs on its own, so
 * each test that reads its record first waits with waitForStart. Other tests look at the caller's
 * side, where no child process may remain, and at ScopedStarter, which diverts startProgram to a
 * function so that nothing is run.
 */
#include "platform/DetachedStart.h"

#include "platform/KeepWorkingDirectory.h"
#include "support/RecordingProgram.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace merivand {
namespace {

using test::RecordingProgram;
using test::TempDir;

// The recorded directory has its symbolic links resolved, so an expected path must be resolved too
// before comparing; one that cannot be resolved comes back as it was.
std::string realPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// True when this process has no child left, running or zombie.
bool hasNoChildren()
{
    // With WNOHANG a running child gives 0 and a zombie gives its pid, so only -1 with ECHILD
    // means none is left. Finding a zombie also reaps it, so a second call could then succeed.
    int status = 0;
    return waitpid(-1, &status, WNOHANG) == -1 && errno == ECHILD;
}

// The list mixes an empty argument, quotes, expansions, a newline and option-like words, which a
// shell or a joined command line would alter, split or drop.
TEST(DetachedStart, PassesEveryArgumentByteForByteWithoutAShell)
{
    TempDir dir;
    RecordingProgram editor(dir.path(), "editor");
    const std::vector<std::string> arguments = {
        "", " two  spaces ", "'single' \"double\"", "$HOME $(id) `id` ${x}", "back\\slash\\",
        "new\nline", "-rf", "--", "*", "~", "; echo injected", "\xe3\x81\x82",
    };
    startDetached({editor.path(), arguments, dir.path(), "ignored"});

    ASSERT_TRUE(editor.waitForStart());
    EXPECT_EQ(editor.arguments(), arguments);
}

TEST(DetachedStart, RunsInTheWorkingDirectoryWithACleanProcessState)
{
    TempDir dir;
    RecordingProgram editor(dir.path(), "editor");
    TempDir work;

    // A descriptor without close-on-exec and a blocked signal: the started
    // program must inherit neither.
    const int fd = open("/dev/null", O_RDONLY);
    ASSERT_GE(fd, 0);
    // The copy made by dup2 has close-on-exec off, and the fixed number lets the recorder report
    // on this very descriptor as "fd47".
    ASSERT_EQ(dup2(fd, 47), 47);
    close(fd);
    sigset_t blocked, previous;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigprocmask(SIG_BLOCK, &blocked, &previous);

    startDetached({editor.path(), {}, work.path(), ""});

    // The test's own mask and descriptor table are put back before the next ASSERT can leave the
    // function, so later tests do not inherit them.
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    close(47);

    ASSERT_TRUE(editor.waitForStart());
    const auto facts = editor.facts();
    EXPECT_EQ(facts.at("cwd"), realPath(work.path()));
    EXPECT_EQ(facts.at("fd47"), "closed");
    // The mask is in hexadecimal, one bit for each signal. A blocked SIGUSR1, number 10 on x86
    // Linux, would show as 0000000000000200.
    EXPECT_EQ(facts.at("sigblk"), "0000000000000000");
    EXPECT_NE(facts.at("ppid"), std::to_string(getpid())); // not our child: adopted elsewhere
}

TEST(DetachedStart, WithoutAWorkingDirectoryKeepsTheCallers)
{
    TempDir dir;
    RecordingProgram editor(dir.path(), "editor");
    char here[PATH_MAX];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);

    startDetached({editor.path(), {}, "", ""});

    ASSERT_TRUE(editor.waitForStart());
    EXPECT_EQ(editor.facts().at("cwd"), realPath(here));
}

TEST(DetachedStart, LeavesNoChildBehindWhetherOrNotTheStartWorks)
{
    TempDir dir;
    RecordingProgram editor(dir.path(), "editor");
    // Without this, a child left by an earlier test would make the later checks fail for the wrong
    // reason.
    ASSERT_TRUE(hasNoChildren());

    startDetached({editor.path(), {"x"}, "", ""});
    EXPECT_TRUE(hasNoChildren()); // returned at once, the go-between already reaped
    ASSERT_TRUE(editor.waitForStart());

    // A start that fails must return normally, since an exception here would fail the test, and
    // must still leave no child.
    startDetached({dir.file("no-such-editor"), {"x"}, "", ""});
    startDetached({dir.path(), {}, "", ""}); // a directory is no program
    startDetached({"", {}, "", ""});
    EXPECT_TRUE(hasNoChildren());
}

TEST(DetachedStart, LooksUpABareNameInPath)
{
    TempDir dir;
    RecordingProgram editor(dir.path(), "merivand-recording-editor");
    const char* oldPath = std::getenv("PATH");
    const std::string saved = oldPath ? oldPath : "";
    // The first entry does not exist, so the lookup has to go on to the next one.
    setenv("PATH", ("/nonexistent:" + dir.path() + ":/usr/bin:/bin").c_str(), 1);

    startDetached({"merivand-recording-editor", {"found"}, "", ""});

    setenv("PATH", saved.c_str(), 1);
    ASSERT_TRUE(editor.waitForStart());
    EXPECT_EQ(editor.arguments(), (std::vector<std::string>{"found"}));
}

// Looking up "bin/editor" only after entering "work" would try work/bin/editor, which does not
// exist.
TEST(DetachedStart, ARelativeProgramIsFoundFromTheCallersDirectory)
{
    TempDir dir;
    mkdir(dir.file("bin").c_str(), 0755);
    mkdir(dir.file("work").c_str(), 0755);
    RecordingProgram editor(dir.file("bin"), "editor");
    test::KeepWorkingDirectory keep;
    ASSERT_EQ(chdir(dir.path().c_str()), 0);

    // Both relative to the caller's directory, although the program runs in
    // the other one.
    startDetached({"bin/editor", {"rel"}, "work", ""});

    ASSERT_TRUE(editor.waitForStart());
    EXPECT_EQ(editor.arguments(), (std::vector<std::string>{"rel"}));
    EXPECT_EQ(editor.facts().at("cwd"), realPath(dir.file("work")));
}

// Starters nest like a stack: when the inner one is destroyed the outer one takes over again,
// which the request for "c" shows.
TEST(DetachedStart, ScopedStarterReplacesTheStartAndRestoresIt)
{
    std::vector<std::string> seen;
    {
        ScopedStarter outer([&](const StartRequest& request) { seen.push_back("outer " + request.program); });
        startProgram({"a", {}, "", ""});
        {
            ScopedStarter inner([&](const StartRequest& request) { seen.push_back("inner " + request.program); });
            startProgram({"b", {}, "", ""});
        }
        startProgram({"c", {}, "", ""});
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"outer a", "inner b", "outer c"}));
}

} // namespace
} // namespace merivand
