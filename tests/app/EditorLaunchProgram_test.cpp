// The whole program as a real process on a virtual X display, with the
// external editor switched on: a search, the display command, and the
// editor (a recording stand-in) started with the macro file beside it.
#include "platform/RecordingProgram.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace merivand {
namespace {

using test::RecordingProgram;
using test::readFile;
using test::TempDir;
using test::writeFile;

std::string realPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// A child process started with extra environment entries; ended (SIGTERM,
// then reaped) when the object goes.
class ChildProcess {
public:
    ChildProcess(std::vector<std::string> argv, const std::vector<std::string>& extraEnv, int keepFd = -1)
    {
        std::vector<std::string> env = extraEnv;
        for (char** entry = environ; *entry; ++entry)
            env.emplace_back(*entry);
        std::vector<char*> args, envp;
        for (std::string& a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        pid_ = fork();
        if (pid_ == 0) {
            if (keepFd >= 0 && keepFd != 3) {
                dup2(keepFd, 3);
                close(keepFd);
            }
            execve(args[0], args.data(), envp.data());
            _exit(127);
        }
    }
    ~ChildProcess()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    bool running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    pid_t pid_ = -1;
};

// Xvfb on a free display number, which it reports through a pipe.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        server_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24",
                                     "-nolisten", "tcp"},
            std::vector<std::string>{}, fds[1]);
        close(fds[1]);
        pollfd ready{fds[0], POLLIN, 0};
        std::string number;
        char byte = 0;
        while (poll(&ready, 1, 30000) == 1 && read(fds[0], &byte, 1) == 1 && byte != '\n')
            number.push_back(byte);
        close(fds[0]);
        if (!number.empty())
            name_ = ":" + number;
    }

    // ":N", or empty when the server did not come up.
    const std::string& name() const { return name_; }

private:
    std::unique_ptr<ChildProcess> server_;
    std::string name_;
};

class EditorLaunchProgram : public ::testing::Test {
protected:
    // Runs xdotool on the display; true when it succeeded.  Searches wait
    // (bounded) for their window.
    bool xdotool(const std::string& arguments) const
    {
        const std::string command =
            "DISPLAY='" + display.name() + "' timeout 30 xdotool " + arguments + " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    // Waits for a visible window whose title begins with `title`, then
    // gives it the keyboard focus (there is no window manager to do so).
    bool focusWindow(const std::string& title) const
    {
        return xdotool("search --sync --onlyvisible --name '^" + title + "' windowfocus --sync");
    }

    TempDir dir;
    VirtualDisplay display;
};

TEST_F(EditorLaunchProgram, DisplayingAHitStartsTheEditorAndKeepsTheResultListOpen)
{
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";

    // The program, with its settings file beside it.
    const std::string program = dir.file("merivand");
    std::filesystem::copy_file(MERIVAND_PROGRAM, program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    std::filesystem::create_directories(dir.file("docs"));
    std::filesystem::create_directories(dir.file("work"));
    std::filesystem::create_directories(dir.file("ed"));
    const std::string hitFile = dir.file("docs") + "/-a b, it's \"x\" $y.txt";
    writeFile(hitFile, "first line\r\nsecond\r\nthe needle here\r\nlast\r\n");
    writeFile(dir.file("docs") + "/other.txt", "no hit\r\n");
    RecordingProgram editor(dir.file("ed"), "editor");
    writeFile(dir.file("merivand.INI"),
              "[Default]\r\nDefaultDir=" + dir.file("docs") +
                  "\r\n"
                  "[Install]\r\nInstallDir=" + dir.file("work") +
                  "/\r\n"
                  "[UseFile]\r\nDataFile=DATA.TXT\r\nJointFile=JOINT.TXT\r\nPointerFile=POINTER.TXT\r\n"
                  "[Editor]\r\nEditorUse=1\r\nEditorName=Rec\r\n"
                  "[Rec]\r\nEditorDir=" + dir.file("ed") +
                  "/\r\n"
                  "EditorPGM=editor\r\nMacroFileName=jump.mac\r\n"
                  "StartParam=-S %MacroFile% --line %LineNo% -- %EditFile%\r\n"
                  "MacroLines=2\r\nMacroOutStr[1]=open %EditFile%\r\nMacroOutStr[2]=goto %LineNo%\r\n");

    ChildProcess merivand({program}, {"DISPLAY=" + display.name(), "XDG_RUNTIME_DIR=" + dir.path()});
    ASSERT_TRUE(merivand.started());

    // The main window opens with the focus on Btn_Exec; two steps back in
    // the tab order is ComboBox1, two on from there Btn_Exec again.
    ASSERT_TRUE(focusWindow("検索ディレクトリ指定")) << "no main window";
    ASSERT_TRUE(xdotool("key shift+Tab shift+Tab"));
    ASSERT_TRUE(xdotool("type needle"));
    ASSERT_TRUE(xdotool("key Tab Tab space"));

    // The result list opens with the one hit selected and Btn_Edit focused.
    ASSERT_TRUE(focusWindow("検索文字列リスト")) << "no result list";
    ASSERT_TRUE(xdotool("key space"));

    ASSERT_TRUE(editor.waitForStart()) << "the editor was not started";
    EXPECT_EQ(editor.arguments(), (std::vector<std::string>{"-S", "jump.mac", "--line", "3", "--", hitFile}));
    EXPECT_EQ(editor.facts().at("cwd"), realPath(dir.file("ed")));
    EXPECT_EQ(readFile(dir.file("ed") + "/jump.mac"), "open " + hitFile + "\r\ngoto 3\r\n");
    EXPECT_EQ(readFile(dir.file("work") + "/POINTER.TXT"), hitFile + ",3\r\n");

    // The launch waited for nothing: the result list is still up, and the
    // program goes on.
    EXPECT_TRUE(xdotool("search --onlyvisible --name '^検索文字列リスト'"));
    EXPECT_TRUE(merivand.running());
}

} // namespace
} // namespace merivand
