#include "results/ResultListLoad.h"

#include "app/ProgramState.h"
#include "platform/ListControl.h"

namespace merivand {

void loadResultList(ProgramState& state, ListControl& list)
{
    state.dataFile.openForReading();
    // The lines pass through two buffers that keep their memory; the record
    // buffer is given the last line read whole, also when a read fails or
    // the list refuses the line.
    std::string line;
    std::string next;
    bool anyRead = false;
    auto keepLast = [&] {
        if (anyRead)
            state.recordBuffer = ShortString(line);
    };
    try {
        while (!state.dataFile.atEnd()) {
            state.dataFile.readLine(next);
            line.swap(next);
            anyRead = true;
            list.add(line);
        }
    } catch (...) {
        keepLast();
        throw;
    }
    keepLast();
    state.dataFile.close();
    list.select(0);
}

} // namespace merivand
