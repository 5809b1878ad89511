// The editor profiles of examples/merivand.INI started for real: each
// editor that the set-up installs is started by the launch as the shipped
// profile says, on a private X server, and must land on the hit line
// without an error.  A probe that the editor runs once it is ready writes
// where it landed: Vim gets it through VIMINIT, Emacs through the init file
// of the test's home directory.

#include "results/EditorLaunch.h"

#include "ProcessTestSupport.h"
#include "support/RecordingProgram.h"
#include "support/ScopedEnvironment.h"
#include "results/ShippedSettingsFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace merivand {
namespace {

using test::readFile;
using test::RecordingProgram;
using test::ScopedEnvironment;
using test::writeFile;

constexpr int kHitLine = 155;

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        result.push_back(line);
    return result;
}

class ShippedEditorProfiles : public test::ShippedSettings {
protected:
    ShippedEditorProfiles()
    {
        std::string text;
        for (int n = 1; n <= 400; ++n)
            text += "line " + std::to_string(n) + "\n";
        writeFile(target(), text);
    }

    std::string target() const { return home() + "/it's a \"hit\" file.txt"; }
    std::string landedFile() const { return dir.file("landed.txt"); }

    // Links the profile's program as scripts/editor-dir.sh does for a user,
    // chooses the profile and launches the editor on the hit; returns what
    // the probe wrote, one value a line, or nothing when it wrote nothing.
    std::optional<std::vector<std::string>> launch(const std::string& profile, const std::string& folder,
                                                   const std::string& program)
    {
        const std::string link = "env -u XDG_DATA_HOME HOME='" + home() + "' bash '" MERIVAND_SOURCE_DIR
                                 "/scripts/editor-dir.sh' " + folder + " " + program + " >/dev/null";
        if (std::system(link.c_str()) != 0) {
            ADD_FAILURE() << program << " is not installed (scripts/setup.sh installs it)";
            return std::nullopt;
        }
        chooseProfile(profile);
        state.recordBuffer = target() + "," + std::to_string(kHitLine);

        ScopedEnvironment environment({{"DISPLAY", x.display()},
                                       {"HOME", home()},
                                       {"MERIVAND_LANDED", landedFile()},
                                       {"VIMINIT", kVimProbe}});
        launchEditor(state);
        if (!RecordingProgram::waitForFile(landedFile(), std::chrono::seconds(60)))
            return std::nullopt;
        return lines(readFile(landedFile()));
    }

    // Vim, once started: the line, the cursor's row in the window, the
    // window's height, the last error message and the file; then it quits.
    static constexpr const char* kVimProbe =
        "au VimEnter * call writefile([line('.'), winline(), winheight(0), v:errmsg, expand('%:p')],"
        " $MERIVAND_LANDED . '.tmp') | call rename($MERIVAND_LANDED . '.tmp', $MERIVAND_LANDED) | qa!";

    test::XvfbServer x;
    ScopedStarter real{startDetached}; // start for real, over the fixture's recorder
};

TEST_F(ShippedEditorProfiles, VimAndGVimLandOnTheHitLineCentredWithoutAnError)
{
    ASSERT_TRUE(x.started());
    struct Case {
        std::string profile;
        std::string folder;
        std::string program;
    };
    // The Vim profile starts Vim in the terminal emulator Debian names
    // x-terminal-emulator.
    const Case cases[] = {{"GVim", "gvim", "gvim"}, {"Vim", "vim", "x-terminal-emulator"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        std::filesystem::remove(landedFile());
        const auto landed = launch(c.profile, c.folder, c.program);
        ASSERT_TRUE(landed) << c.profile << " wrote no result";
        ASSERT_EQ(landed->size(), 5u);
        EXPECT_EQ(landed->at(0), std::to_string(kHitLine));
        const int row = std::stoi(landed->at(1));
        const int height = std::stoi(landed->at(2));
        EXPECT_LE(std::abs(row - (height + 1) / 2), 1) << "row " << row << " of " << height;
        EXPECT_EQ(landed->at(3), "") << "Vim reported an error";
        EXPECT_EQ(landed->at(4), target());
        std::filesystem::remove(state.settingsFileName);
        makeSettings(state.settingsFileName);
    }
}

TEST_F(ShippedEditorProfiles, EmacsLandsOnTheHitLine)
{
    ASSERT_TRUE(x.started());
    // Runs after the hook of the profile's macro file (depth 90), in the
    // buffer the window shows.
    std::filesystem::create_directories(home() + "/.emacs.d");
    writeFile(home() + "/.emacs.d/init.el", R"((add-hook 'emacs-startup-hook
  (lambda ()
    (let* ((landed (getenv "MERIVAND_LANDED"))
           (buffer (window-buffer (selected-window)))
           (line (with-current-buffer buffer (line-number-at-pos (window-point)))))
      (with-temp-file (concat landed ".tmp")
        (insert (format "%d\n%s\n" line (buffer-file-name buffer))))
      (rename-file (concat landed ".tmp") landed t))
    (kill-emacs 0))
  90)
)");
    const auto landed = launch("Emacs", "emacs", "emacs");
    ASSERT_TRUE(landed) << "Emacs wrote no result";
    EXPECT_EQ(*landed, (std::vector<std::string>{std::to_string(kHitLine), target()}));
}

} // namespace
} // namespace merivand
