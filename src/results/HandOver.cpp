/*
 * Finds the chosen record by reading forward from the start, each read replacing the last in the
 * record buffer.
 */
#include "results/HandOver.h"

#include "app/ProgramState.h"

namespace merivand {

void handOver(ProgramState& state, int selectedIndex)
{
    // Index 0 thus reads one record and index 2 reads three.
    int recordCounter = -1;
    state.jointFile.openForReading();
    while (recordCounter < selectedIndex) {
        state.recordBuffer = state.jointFile.readWholeLine();
        ++recordCounter;
    }

    state.pointerFile.openForWriting();
    state.pointerFile.writeLine(state.recordBuffer);
    state.pointerFile.flush();
    state.pointerFile.close();
    state.jointFile.close();
}

} // namespace merivand
