#pragma once

namespace merivand {

struct ProgramState;

// The editor launch: parses the hit location in state.recordBuffer, reads
// the editor profile, writes the macro file and starts the editor without
// waiting for it.  Errors propagate to the caller's guard.
void launchEditor(ProgramState& state);

} // namespace merivand
