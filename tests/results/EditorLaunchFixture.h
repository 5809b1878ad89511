#pragma once

#include "app/ProgramState.h"
#include "platform/DetachedStart.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace merivand::test {

// A program state with a settings file of its own in a fresh directory, an
// editor folder EDITOR/ there, and a start seam that records every start
// instead of starting anything.
class EditorLaunchFixture : public ::testing::Test {
protected:
    using Keys = std::map<std::string, std::optional<std::string>>; // nullopt: leave the key out

    EditorLaunchFixture()
    {
        mkdir(editorDir().c_str(), 0755);
        state.settingsFileName = dir.file("merivand.INI");
        state.settings.emplace(state.settingsFileName);
    }

    // EDITOR/ in the fixture's directory, with its final "/".
    std::string editorDir() const { return dir.file("EDITOR") + "/"; }
    std::string macroPath() const { return editorDir() + "JUMP.MAC"; }

    // Writes [Editor] (EditorUse 1, EditorName MYEDIT) and the MYEDIT
    // profile: EditorDir EDITOR/, EditorPGM EDIT.EXE, MacroFileName
    // JUMP.MAC, unless `keys` says otherwise.
    void writeProfile(const Keys& keys)
    {
        Keys all = {{"EditorDir", editorDir()}, {"EditorPGM", "EDIT.EXE"}, {"MacroFileName", "JUMP.MAC"}};
        for (const auto& [key, value] : keys)
            all[key] = value;
        std::string text = "[Editor]\r\nEditorUse=1\r\nEditorName=MYEDIT\r\n[MYEDIT]\r\n";
        for (const auto& [key, value] : all) {
            if (value)
                text += key + "=" + *value + "\r\n";
        }
        writeFile(state.settingsFileName, text);
    }

    // The one start the launch asked for.
    const StartRequest& onlyStart() const
    {
        if (starts.size() != 1)
            throw std::runtime_error("expected one start, got " + std::to_string(starts.size()));
        return starts.front();
    }

    TempDir dir;
    ProgramState state;
    std::vector<StartRequest> starts;
    ScopedStarter recorder{[this](const StartRequest& request) { starts.push_back(request); }};
};

} // namespace merivand::test
