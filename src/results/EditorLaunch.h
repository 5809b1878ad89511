#pragma once

namespace merivand {

struct ProgramState;

// The editor launch: parses the hit location in state.recordBuffer, reads
// the editor profile, writes the macro file and starts the editor without
// waiting for it.  The folders of the macro file and of the editor program
// must be the user's, changed by nobody else, or the launch is refused
// with "access denied" (5) before anything is written.  Errors propagate
// to the caller's guard.
void launchEditor(ProgramState& state);

} // namespace merivand
