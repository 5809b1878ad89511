#include "results/ResultListLoad.h"

#include "app/ProgramState.h"
#include "platform/ListControl.h"

namespace merivand {

void loadResultList(ProgramState& state, ListControl& list)
{
    state.dataFile.openForReading();
    while (!state.dataFile.atEnd()) {
        state.recordBuffer = state.dataFile.readLine().bytes();
        list.add(state.recordBuffer);
    }
    state.dataFile.close();
    list.select(0);
}

} // namespace merivand
