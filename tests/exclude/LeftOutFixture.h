#pragma once

#include "exclude/LeftOutCount.h"
#include "search/SearchRun.h"
#include "support/ScopedEnvironment.h"
#include "support/SearchRunFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace merivand::test {

// What a command writes to its standard output.
inline std::string commandOutput(const std::string& command)
{
    std::string text;
    std::FILE* out = ::popen(command.c_str(), "r");
    if (!out)
        return text;
    char block[4096];
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, out)) > 0;)
        text.append(block, n);
    EXPECT_EQ(::pclose(out), 0) << command;
    return text;
}

// The pieces of `text` between `separator`s, sorted (a last empty one dropped).
inline std::vector<std::string> sortedPieces(std::string_view text, char separator)
{
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(separator, at), text.size());
        pieces.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    std::sort(pieces.begin(), pieces.end());
    return pieces;
}

// `text` as one word of the shell.
inline std::string shellWord(std::string_view text)
{
    std::string word = "'";
    for (const char c : text)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

// A tree under docs/ whose files each hold "needle", searched with the
// rules given: JointFile tells which files were searched.  git runs with a
// home of the test's own and without the system's settings, so that
// nothing of the user's reaches it (or the search).
class LeftOutSearch : public SearchRunFixture {
protected:
    LeftOutSearch()
    {
        std::filesystem::create_directories(home());
    }

    std::string home() const { return dir.file("home"); }

    // Makes docs/`path` (and the folders on the way) holding `text`.
    void put(const std::string& path, std::string_view text = "needle\n")
    {
        const std::filesystem::path file = std::filesystem::path(docs()) / path;
        std::filesystem::create_directories(file.parent_path());
        writeFile(file.string(), text);
    }

    // The files below docs/`below` that a search of it finds "needle" in,
    // by their paths below it, sorted; what the run left out in `reported`.
    std::vector<std::string> searched(const LeaveOutRules& leaveOut, const std::string& below = "",
                                      bool subfolders = true)
    {
        const std::string top = below.empty() ? docs() : doc(below);
        fileList.reset();
        list().setDirectory(top);
        SearchRunInputs given = inputs("needle");
        given.rules.subfolders = subfolders;
        given.rules.leaveOut = leaveOut;
        reported.reset();
        given.reportLeftOut = [this](const LeftOutCount& count) { reported = count; };
        EXPECT_EQ(runSearch(state, given), SearchRunResult::Completed);
        std::vector<std::string> files;
        for (const std::string& location : linesOf(joint()))
            files.push_back(location.substr(top.size() + 1, location.rfind(',') - top.size() - 1));
        std::sort(files.begin(), files.end());
        files.erase(std::unique(files.begin(), files.end()), files.end());
        return files;
    }

    // git in docs/`below`, its output.
    std::string git(const std::string& arguments, const std::string& below = "")
    {
        return commandOutput("git -C " + shellWord(below.empty() ? docs() : doc(below)) + " " + arguments);
    }

    ScopedEnvironment environment{{{"HOME", dir.file("home")},
                                   {"XDG_CONFIG_HOME", dir.file("home/.config")},
                                   {"GIT_CONFIG_NOSYSTEM", "1"}}};
    std::optional<LeftOutCount> reported;
};

// `paths` without those that pass through a hidden name.
inline std::vector<std::string> withoutHidden(std::vector<std::string> paths)
{
    std::erase_if(paths, [](const std::string& path) { return path.starts_with('.') || path.find("/.") != std::string::npos; });
    return paths;
}

} // namespace merivand::test
