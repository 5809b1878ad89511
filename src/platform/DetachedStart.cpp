#include "platform/DetachedStart.h"

#include "platform/ProcessLimits.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace merivand {

namespace {

Seam<const Starter>& starterSeam()
{
    static const Starter real = startDetached;
    static Seam<const Starter> seam(real);
    return seam;
}

std::string currentDirectory()
{
    std::vector<char> buffer(4096);
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE)
            return ".";
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

// A relative path as seen from here, made absolute: the program changes
// its working directory before it is executed.
std::string fromHere(const std::string& path)
{
    return path.starts_with('/') ? path : currentDirectory() + "/" + path;
}

// The paths to try for `program`: itself when it holds a "/", else each
// PATH entry joined with it (an empty entry is the current directory).
std::vector<std::string> candidatePaths(const std::string& program)
{
    if (program.empty())
        return {};
    if (program.find('/') != std::string::npos)
        return {fromHere(program)};
    const char* path = std::getenv("PATH");
    const std::string_view entries = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::vector<std::string> candidates;
    std::size_t start = 0;
    while (true) {
        const std::size_t colon = entries.find(':', start);
        const std::string_view dir = entries.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
        candidates.push_back(fromHere(dir.empty() ? program : std::string(dir) + "/" + program));
        if (colon == std::string_view::npos)
            break;
        start = colon + 1;
    }
    return candidates;
}

// Runs in the grandchild, between fork and exec: only async-signal-safe
// calls, on data prepared before the fork.
[[noreturn]] void becomeProgram(const std::vector<std::string>& candidates, char* const* argv, const char* workingDirectory)
{
    setsid();
    if (workingDirectory)
        (void)chdir(workingDirectory); // a directory that went away: stay where we are

    // Default handling first, so that a signal already pending when the
    // mask opens meets no handler of this process.
    for (int number = 1; number < NSIG; ++number)
        ::signal(number, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    restoreStartingOpenFileLimit();

    // Descriptors of this process (work files, the display connection, the
    // instance lock) are not the editor's business.
    if (close_range(3, ~0U, 0) != 0) {
        const long max = sysconf(_SC_OPEN_MAX);
        for (long fd = 3; fd < (max > 0 ? max : 1024); ++fd)
            close(static_cast<int>(fd));
    }

    for (const std::string& candidate : candidates)
        execv(candidate.c_str(), argv);
    _exit(127);
}

} // namespace

void startDetached(const StartRequest& request)
{
    const std::vector<std::string> candidates = candidatePaths(request.program);
    if (candidates.empty())
        return;

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(request.program.c_str()));
    for (const std::string& argument : request.arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const char* workingDirectory = request.workingDirectory.empty() ? nullptr : request.workingDirectory.c_str();

    const pid_t child = fork();
    if (child < 0)
        return;
    if (child == 0) {
        // The child only forks the grandchild and ends, so that the
        // grandchild is adopted by the system and reaped there.
        const pid_t grandchild = fork();
        if (grandchild == 0)
            becomeProgram(candidates, argv.data(), workingDirectory);
        _exit(0);
    }
    // The child ends right after its fork; reap it so that it leaves no zombie.
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

void startProgram(const StartRequest& request)
{
    const Starter starter = starterSeam().current();
    if (starter)
        starter(request);
}

ScopedStarter::ScopedStarter(Starter starter) : starter_(std::move(starter)), scope_(starterSeam(), starter_)
{
}

} // namespace merivand
