#pragma once

#include "support/TempDir.h"
#include "support/WaitUntil.h"

#include <chrono>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace merivand::test {

// A stand-in for an editor: a small script that records how it was
// started (its arguments, byte for byte, and a few facts about its process)
// into files beside it, so a test can see what a started program got.
class RecordingProgram {
public:
    // Writes the script as `dir`/`name`, executable.
    RecordingProgram(const std::string& dir, const std::string& name) : dir_(dir), path_(dir + "/" + name)
    {
        writeFile(path_,
                  "#!/bin/sh\n"
                  "dir='" + dir_ + "'\n"
                  "for a in \"$@\"; do printf '%s\\000' \"$a\"; done > \"$dir/args.tmp\"\n"
                  "{\n"
                  "  printf 'cwd=%s\\n' \"$(pwd -P)\"\n"
                  "  printf 'ppid=%s\\n' \"$PPID\"\n"
                  "  if [ -e /proc/$$/fd/47 ]; then echo fd47=open; else echo fd47=closed; fi\n"
                  // Read by the shell itself: a shell waiting for a child
                  // (as for sed) blocks its signals meanwhile.
                  "  while read -r key value; do\n"
                  "    [ \"$key\" = SigBlk: ] && echo \"sigblk=$value\"\n"
                  "  done < /proc/$$/status\n"
                  "} > \"$dir/info.tmp\"\n"
                  "mv \"$dir/args.tmp\" \"$dir/args.out\"\n"
                  "mv \"$dir/info.tmp\" \"$dir/info.out\"\n");
        chmod(path_.c_str(), 0755);
    }

    const std::string& path() const { return path_; }

    // Waits (bounded) until the program has recorded its start; false when
    // it never did.
    bool waitForStart(std::chrono::seconds limit = std::chrono::seconds(30)) const
    {
        return waitForFile(dir_ + "/info.out", limit);
    }

    std::vector<std::string> arguments() const
    {
        const std::string bytes = readFile(dir_ + "/args.out");
        std::vector<std::string> words;
        std::size_t start = 0;
        for (std::size_t nul = bytes.find('\0'); nul != std::string::npos; nul = bytes.find('\0', start)) {
            words.push_back(bytes.substr(start, nul - start));
            start = nul + 1;
        }
        return words;
    }

    // "cwd", "ppid", "fd47", "sigblk".
    std::map<std::string, std::string> facts() const
    {
        std::map<std::string, std::string> result;
        const std::string text = readFile(dir_ + "/info.out");
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(start, end - start);
            const std::size_t eq = line.find('=');
            if (eq != std::string::npos)
                result[line.substr(0, eq)] = line.substr(eq + 1);
            start = end + 1;
        }
        return result;
    }

    // Polls for a file that another process writes; a bounded wait, not a
    // timing assertion.
    static bool waitForFile(const std::string& path, std::chrono::seconds limit)
    {
        return waitUntil([&] { return fileExists(path); }, limit);
    }

private:
    std::string dir_;
    std::string path_;
};

} // namespace merivand::test
