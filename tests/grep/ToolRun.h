#pragma once

#include <string>
#include <vector>

namespace merivand::test {

// What a command run to its end gave.
struct ToolResult {
    int status = -1; // exit status; 128 + the signal's number when killed
    std::string out;
    std::string err;
};

// Runs `argv` (argv[0] a path, or a name looked up in /usr/bin and /bin)
// without a shell in `directory` (empty: this one), with only LC_ALL=C and
// PATH=/usr/bin:/bin in its environment, so that neither the test's
// environment nor the user's settings of grep reach it; standard input is
// /dev/null.
ToolResult runTool(const std::vector<std::string>& argv, const std::string& directory = {});

// The built merivand-grep.
std::string grepProgram();

// The lines of `text` (each ended by LF), sorted by their bytes.
std::vector<std::string> sortedLines(const std::string& text);

} // namespace merivand::test
