/*
 * Runs the system's grep as a child process whose standard output goes to a file in the given
 * directory, waits for it to end, and reads the line numbers back from that file.
 */
#pragma once

#include "support/TempDir.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdint>
#include <string>
#include <vector>

namespace merivand::test {

// The numbers of the lines of `file` that /usr/bin/grep lists with
// `options` (-E, -i, -w, -F) for `pattern`, in the C locale.
inline std::vector<std::int64_t> grepLineNumbers(const TempDir& dir, const std::string& file,
    const std::vector<std::string>& options, const std::string& pattern)
{
    const std::string outPath = dir.file("grep.out");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> all{"/usr/bin/grep", "-n", "-a"};
    all.insert(all.end(), options.begin(), options.end());
    all.insert(all.end(), {"-e", pattern, file});
    // The pointers lead into the strings of `all`, so that vector must stay unchanged until the
    // spawn is done.
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    char cLocale[] = "LC_ALL=C";
    char* env[] = {cLocale, nullptr};
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env) == 0)
        waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    std::vector<std::int64_t> numbers;
    const std::string out = readFile(outPath);
    // Grep writes number, colon, text and ends each output line with an LF: from "12:foo" the 12
    // is taken, and the step lands just past the LF.
    for (std::size_t at = 0; at < out.size(); at = out.find('\n', at) + 1)
        numbers.push_back(std::stoll(out.substr(at, out.find(':', at) - at)));
    return numbers;
}

} // namespace merivand::test
