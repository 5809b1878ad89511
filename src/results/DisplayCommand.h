#pragma once

#include <functional>

namespace merivand {

struct ProgramState;

// The result list's display command for the entry at `selectedIndex`:
// hands the hit over, reads [Editor] EditorUse anew, then starts the editor
// (true) or calls `openViewer` (false).
//
// With no entry selected (-1: an empty list, or a load that failed) the
// command does nothing at all: no record belongs to the selection, and
// handing over whatever the record buffer last held would show the user a
// hit they never chose.
void runDisplayCommand(ProgramState& state, int selectedIndex, const std::function<void()>& openViewer);

} // namespace merivand
