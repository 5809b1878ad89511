#pragma once

#include "app/ProgramState.h"
#include "support/TempDir.h"

#include <string>

namespace merivand::test {

// A program state whose three work files lie in a fresh directory, with the
// channels bound as a completed search run leaves them, and a settings file
// of its own there.
class WorkFileFixture {
public:
    WorkFileFixture()
    {
        state.settingsFileName = dir.file("merivand.INI");
        writeSettings("");
        state.settings.emplace(state.settingsFileName);
        state.paths.installDir = dir.path() + "/";
        state.paths.dataFile = dir.file("DATA.TXT");
        state.paths.jointFile = dir.file("JOINT.TXT");
        state.paths.pointerFile = dir.file("POINTER.TXT");
        bindWorkFiles();
    }

    void bindWorkFiles()
    {
        state.jointFile.bind(state.paths.jointFile.view());
        state.dataFile.bind(state.paths.dataFile.view());
        state.pointerFile.bind(state.paths.pointerFile.view());
    }

    void writeSettings(const std::string& text) { writeFile(state.settingsFileName, text); }
    void writeData(const std::string& bytes) { writeFile(state.paths.dataFile.bytes(), bytes); }
    void writeJoint(const std::string& bytes) { writeFile(state.paths.jointFile.bytes(), bytes); }
    void writePointer(const std::string& bytes) { writeFile(state.paths.pointerFile.bytes(), bytes); }
    std::string pointer() const { return readFile(state.paths.pointerFile.bytes()); }

    // Points the PointerFile somewhere else (the channel is bound anew).
    void movePointerFile(const std::string& path)
    {
        state.paths.pointerFile = path;
        state.pointerFile.bind(state.paths.pointerFile.view());
    }

    TempDir dir;
    ProgramState state;
};

} // namespace merivand::test
