#pragma once

#include "desktop/ListedHit.h"

namespace merivand {

struct ProgramState;

// Hands `hit` to the viewer and the editor launch as the result list does
// for its selected entry: its hit location becomes the record buffer and
// the only line of the PointerFile (bound anew, written, flushed, closed).
// Throws EInOutError as the channel does.
void handOverHit(ProgramState& state, const ListedHit& hit);

// [Editor] EditorUse as the settings file has it now: hits open in the
// external editor rather than the viewer.
bool opensInEditor(const ProgramState& state);

} // namespace merivand
