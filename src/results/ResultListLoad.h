#pragma once

namespace merivand {

class ListControl;
struct ProgramState;

// The result list's load at creation: every DataFile line, read into the
// record buffer, becomes one entry in file order; then the first entry is
// selected.  Uses the DataFile channel as the search run bound it.  A
// failure ends the load at its step (the lines before stay listed).
void loadResultList(ProgramState& state, ListControl& list);

} // namespace merivand
