#include "results/ResultListLoad.h"

#include "app/ProgramState.h"
#include "platform/Activity.h"
#include "platform/CodePage.h"
#include "platform/ListControl.h"

#include <string>

namespace merivand {

void loadResultList(ProgramState& state, ListControl& list)
{
    const Activity activity(programText("検索結果の一覧の読み込み"));
    state.dataFile.openForReading();
    // Each line is read into a buffer of its own and then swapped into the
    // record buffer: both keep their memory from line to line, and a read
    // that fails leaves the record buffer on the last line read whole.
    std::string next;
    while (!state.dataFile.atEnd()) {
        state.dataFile.readLine(next);
        state.recordBuffer.swap(next);
        list.add(state.recordBuffer);
    }
    state.dataFile.close();
    list.select(0);
}

} // namespace merivand
