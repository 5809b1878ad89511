/*
 * Puts the shipped helper script and example settings to work: the script links a program into an
 * editor folder, the example becomes a settings file, and the profiles in the table are launched
 * with their starts recorded. The profile test changes the shared settings file on each pass, so a
 * pass has to end by making it anew.
 */
#include "results/EditorLaunch.h"

#include "results/ShippedSettingsFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <utility>
#include <filesystem>
#include <string>
#include <vector>

namespace merivand {
namespace {

using test::fileExists;
using test::readFile;
using test::writeFile;
using Words = std::vector<std::string>;

class EditorLaunchProfiles : public test::ShippedSettings {};

// Runs a shell command and returns what it printed and its exit status.
std::pair<std::string, int> run(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {"", -1};
    char buffer[256];
    // Reads until the command closes its output and only then calls pclose; closing first could
    // cut off a command that is still writing.
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    const int status = pclose(pipe);
    // A command ended by a signal has no exit status; -1 lies outside 0 to 255 and cannot be
    // mistaken for one.
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST_F(EditorLaunchProfiles, TheEditorFolderScriptLinksTheProgramAndPrintsTheProfileLines)
{
    const std::string data = dir.file("data");
    // The trailing blank lets each call append its arguments, and XDG_DATA_HOME keeps the links
    // inside the test's directory.
    const std::string script = "XDG_DATA_HOME='" + data + "' bash '" MERIVAND_SOURCE_DIR "/scripts/editor-dir.sh' ";

    const auto [output, status] = run(script + "gvim sh");
    ASSERT_EQ(status, 0);
    const std::string folder = data + "/merivand/editors/gvim/";
    EXPECT_EQ(output, "EditorDir=" + folder + "\nEditorPGM=sh\n");
    EXPECT_TRUE(std::filesystem::is_symlink(folder + "sh"));
    // /bin/sh may be a link itself, so both sides are followed to the final file before they are
    // compared.
    EXPECT_EQ(std::filesystem::canonical(folder + "sh"), std::filesystem::canonical("/bin/sh"));

    EXPECT_EQ(run(script + "gvim sh").second, 0); // again: the link is replaced
    EXPECT_NE(run(script + "x no-such-editor-program 2>/dev/null").second, 0);
    // A name with "../" would lead out of the editors folder, so the script has to fail.
    EXPECT_NE(run(script + "../up sh 2>/dev/null").second, 0);
}

TEST_F(EditorLaunchProfiles, TheExampleBecomesAWorkingSettingsFileThatIsNeverOverwritten)
{
    const std::string text = readFile(state.settingsFileName);
    EXPECT_NE(text.find("\nInstallDir=" + home() + "/.local/share/merivand/\n"), std::string::npos);
    EXPECT_NE(text.find("\nDefaultDir=" + home() + "\n"), std::string::npos);
    EXPECT_NE(text.find("\nEditorUse=0\n"), std::string::npos);
    EXPECT_EQ(text.find("\nEditorDir=/home/you"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(home() + "/.local/share/merivand"));

    writeFile(state.settingsFileName, "mine");
    EXPECT_EQ(makeSettings(state.settingsFileName), 0);
    EXPECT_EQ(readFile(state.settingsFileName), "mine");
}

TEST_F(EditorLaunchProfiles, EachExampleProfileStartsItsEditorAtTheHitLine)
{
    // The blanks and both kinds of quotes would split or alter the argument if the file name took
    // part in word splitting.
    const std::string path = home() + "/docs/it's a \"file\".txt";
    struct Case {
        std::string profile;
        std::string folder;
        std::string program;
        std::string macroFile;
        Words arguments;
        std::string macro;
    };
    const std::string vimMacro = "call cursor(12, 1)|\"\r\nexe \"normal! zz\"|\"\r\n";
    const Case cases[] = {
        {"GVim", "gvim", "gvim", "merivand.vim", {"-S", "merivand.vim", "--", path}, vimMacro},
        {"Vim", "vim", "x-terminal-emulator", "merivand.vim",
         {"-e", "vim", "-S", editorsDir() + "vim/merivand.vim", "--", path}, vimMacro},
        {"Emacs", "emacs", "emacs", "merivand.el", {"-l", "merivand.el", "--file", path},
         "(add-hook 'emacs-startup-hook (lambda () (goto-char (point-min)) (forward-line 11)))\r\n"},
        {"Gedit", "gedit", "gedit", "merivand.mac", {"+12", path}, ""},
        {"Kate", "kate", "kate", "merivand.mac", {"--line", "12", path}, ""},
        {"VSCode", "vscode", "code", "merivand.mac", {"--goto", path + ":12"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        starts.clear();
        const std::string folder = editorsDir() + c.folder + "/";
        // The launch writes its macro file here but does not create the folder.
        std::filesystem::create_directories(folder);
        chooseProfile(c.profile);
        state.recordBuffer = path + ",12";

        launchEditor(state);

        const StartRequest& start = onlyStart();
        EXPECT_EQ(start.program, folder + c.program);
        EXPECT_EQ(start.arguments, c.arguments);
        EXPECT_EQ(start.workingDirectory, folder);
        EXPECT_EQ(readFile(folder + c.macroFile), c.macro);
        // Back to the file as made, for the next profile.
        std::filesystem::remove(state.settingsFileName);
        // makeSettings keeps an existing file, so without the removal the profile just chosen
        // would stay in force.
        makeSettings(state.settingsFileName);
    }
}

} // namespace
} // namespace merivand
