/*
 * Gives editor tests real settings built by the shipped script, kept apart from the user's own by
 * a private home directory.
 */
#pragma once

#include "results/EditorLaunchFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace merivand::test {

// The settings file that scripts/settings-file.sh makes from the example,
// for a home directory in the fixture's folder.
class ShippedSettings : public EditorLaunchFixture {
protected:
    ShippedSettings()
    {
        // The script is given this directory as HOME, so it is made first.
        std::filesystem::create_directories(home());
        makeSettings(state.settingsFileName);
    }

    std::string home() const { return dir.file("home"); }
    std::string editorsDir() const { return home() + "/.local/share/merivand/editors/"; }

    int makeSettings(const std::string& path) const
    {
        // XDG_DATA_HOME is unset because it would take precedence over the data folder below HOME.
        const std::string command = "env -u XDG_DATA_HOME HOME='" + home() + "' bash '" MERIVAND_SOURCE_DIR
                                    "/scripts/settings-file.sh' '" + path + "'";
        return std::system(command.c_str());
    }

    // Works on settings that still choose GVim, so a second choice needs a fresh file. The
    // newlines on both sides make the match a whole line; without one the test fails and the file
    // stays unchanged.
    void chooseProfile(const std::string& name)
    {
        std::string text = readFile(state.settingsFileName);
        const std::string line = "\nEditorName=GVim\n";
        const auto at = text.find(line);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, line.size(), "\nEditorName=" + name + "\n");
        writeFile(state.settingsFileName, text);
    }
};

} // namespace merivand::test
