#pragma once

#include <functional>

namespace merivand {

struct ProgramState;

// What the display command does after the hand-over, as the settings say.
struct DisplayActions {
    std::function<void()> launchEditor; // [Editor] EditorUse true
    std::function<void()> openViewer;   // EditorUse false
};

// The result list's display command for the entry at `selectedIndex`:
// hands the hit over, reads [Editor] EditorUse anew, then starts the editor
// (true) or opens the viewer (false).
//
// With no entry selected (-1: an empty list, or a load that failed) the
// command does nothing at all: no record belongs to the selection, and
// handing over whatever the record buffer last held would show the user a
// hit they never chose.
void runDisplayCommand(ProgramState& state, int selectedIndex, const DisplayActions& actions);

} // namespace merivand
