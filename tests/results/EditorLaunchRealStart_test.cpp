#include "results/EditorLaunch.h"

#include "support/RecordingProgram.h"
#include "results/EditorLaunchFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace merivand {
namespace {

using test::RecordingProgram;
using test::readFile;
using test::writeFile;

std::string realPath(const std::string& path)
{
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// The first executable `name` in PATH, or "".
std::string findInPath(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string entries = path ? path : "";
    std::size_t start = 0;
    while (start <= entries.size()) {
        std::size_t colon = entries.find(':', start);
        if (colon == std::string::npos)
            colon = entries.size();
        const std::string candidate = entries.substr(start, colon - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = colon + 1;
    }
    return "";
}

// Twenty lines "line 1" ... "line 20", ended by LF.
std::string twentyLines()
{
    std::string text;
    for (int n = 1; n <= 20; ++n)
        text += "line " + std::to_string(n) + "\n";
    return text;
}

class EditorLaunchRealStart : public test::EditorLaunchFixture {
protected:
    ScopedStarter real{startDetached}; // start for real, over the fixture's recorder
};

TEST_F(EditorLaunchRealStart, TheEditorGetsEveryArgumentIntactInItsFolder)
{
    RecordingProgram editor(dir.file("EDITOR"), "editor");
    const std::string nasty = dir.path() + "/-it's \"q\" $(rm -rf ~) `id` \\ *\n;, x.txt";
    writeProfile({{"EditorPGM", "editor"}, {"StartParam", "-S %MacroFile% --line=%LineNo% -- %EditFile%"}});
    state.recordBuffer = nasty + ",12";

    launchEditor(state);

    ASSERT_TRUE(editor.waitForStart());
    EXPECT_EQ(editor.arguments(), (std::vector<std::string>{"-S", "JUMP.MAC", "--line=12", "--", nasty}));
    EXPECT_EQ(editor.facts().at("cwd"), realPath(editorDir()));
}

// Vim, started as a profile in the example settings starts it: the macro
// file of Ex commands takes it to the hit line; there it writes the line
// number, the file name and the line it landed on, and quits.
TEST_F(EditorLaunchRealStart, VimLandsOnTheHitLine)
{
    const std::string vim = findInPath("vim");
    ASSERT_FALSE(vim.empty()) << "vim is not installed (scripts/setup.sh installs it)";
    ASSERT_EQ(symlink(vim.c_str(), (editorDir() + "vim").c_str()), 0);

    const std::string target = dir.path() + "/-a file, it's $HOME `id` \"q\".txt";
    writeFile(target, twentyLines());
    writeProfile({{"EditorPGM", "vim"},
                  {"MacroFileName", "jump.vim"},
                  {"StartParam", "-N -u NONE -i NONE -n -es -S %MacroFile% -- %EditFile%"},
                  {"MacroLines", "4"},
                  {"LineNoStart", "1"},
                  {"MacroOutStr[1]", "call cursor(%LineNo%, 1)"},
                  {"MacroOutStr[2]", "call writefile([line('.'), expand('%:p'), getline('.')], 'landed.tmp')"},
                  {"MacroOutStr[3]", "call rename('landed.tmp', 'landed.txt')"},
                  {"MacroOutStr[4]", "qa!"}});
    state.recordBuffer = target + ",13";

    launchEditor(state);

    const std::string landed = editorDir() + "landed.txt";
    ASSERT_TRUE(RecordingProgram::waitForFile(landed, std::chrono::seconds(30))) << "Vim wrote no result";
    EXPECT_EQ(readFile(landed), "13\n" + target + "\nline 13\n");
}

} // namespace
} // namespace merivand
