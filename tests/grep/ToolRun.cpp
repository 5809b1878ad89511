/*
 * Runs a command in a child process and returns its exit status with everything it printed.
 * runTool finds the program, forks, ties the child's standard streams to /dev/null and two scratch
 * files, waits for it to end, and only then reads those files into the result.
 */
#include "ToolRun.h"

#include "support/TempDir.h"

#include <algorithm>
#include <fcntl.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace merivand::test {

namespace {

std::string resolved(const std::string& program)
{
    if (program.find('/') != std::string::npos)
        return program;
    for (const char* directory : {"/usr/bin/", "/bin/"}) {
        if (::access((directory + program).c_str(), X_OK) == 0)
            return directory + program;
    }
    return program;
}

} // namespace

ToolResult runTool(const std::vector<std::string>& argv, const std::string& directory)
{
    TempDir scratch;
    const std::string outPath = scratch.file("out");
    const std::string errPath = scratch.file("err");
    // at(0) throws on an empty argv, before anything is forked.
    const std::string program = resolved(argv.at(0));
    std::vector<char*> arguments;
    // execve wants non-const pointers; these lead into argv's own strings, which must stay
    // unchanged until the fork.
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    char lcAll[] = "LC_ALL=C";
    char path[] = "PATH=/usr/bin:/bin";
    char* environment[] = {lcAll, path, nullptr};
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // A failed setup ends the child with 127, the same status as a failed execve below, so a
        // caller cannot tell the two apart by status.
        if (in < 0 || out < 0 || err < 0 || (!directory.empty() && ::chdir(directory.c_str()) != 0))
            ::_exit(127);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::execve(program.c_str(), arguments.data(), environment);
        ::_exit(127);
    }
    ToolResult result;
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return result;
    // A child killed by SIGKILL (9) gives 128 + 9 = 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

std::string grepProgram()
{
    return MERIVAND_GREP_PROGRAM;
}

std::vector<std::string> sortedLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace merivand::test
