#pragma once

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace merivand::test {

// A child process started with extra environment entries; ended (SIGTERM,
// then reaped) when the object goes.  `keepFd` becomes the child's fd 3.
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

// Xvfb on a free display number, which it reports through a pipe, and
// xdotool on it.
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

    // Runs xdotool with `arguments` (shell words); true when it succeeded.
    // Searches with --sync wait, bounded, for their window.
    bool xdotool(const std::string& arguments) const
    {
        const std::string command = "DISPLAY='" + name_ + "' timeout 30 xdotool " + arguments + " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    // Waits for a visible window whose title begins with `title` (a regular
    // expression), then gives it the keyboard focus (there is no window
    // manager to do so).
    bool focusWindow(const std::string& title) const
    {
        return xdotool("search --sync --onlyvisible --name '^" + title + "' windowfocus --sync");
    }

    // True when a visible window's title begins with `title`, now.
    bool hasWindow(const std::string& title) const
    {
        return xdotool("search --onlyvisible --name '^" + title + "'");
    }

private:
    std::unique_ptr<ChildProcess> server_;
    std::string name_;
};

} // namespace merivand::test
