#pragma once

namespace merivand {

struct ProgramState;

// The hand-over of the hit at `selectedIndex` (0-based): reads the JointFile
// records, each whole however long, from the start up to that one into the
// record buffer, with no end test (past the end a read gives the empty
// line), then writes the record buffer as the only line of the PointerFile:
// open for writing, write, flush, close the PointerFile, then close the
// JointFile.  Uses the channels as the search run bound them.
//
// The index and the record counter are as wide as the list can be long, so
// a hit beyond entry 32,767 hands over its own record.
void handOver(ProgramState& state, int selectedIndex);

} // namespace merivand
