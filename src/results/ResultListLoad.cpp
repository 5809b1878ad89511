#include "results/ResultListLoad.h"

#include "app/ProgramState.h"
#include "platform/Activity.h"
#include "platform/CodePage.h"
#include "platform/ListControl.h"

namespace merivand {

void loadResultList(ProgramState& state, ListControl& list)
{
    const Activity activity(programText("検索結果の一覧の読み込み"));
    state.dataFile.openForReading();
    while (!state.dataFile.atEnd()) {
        state.recordBuffer = state.dataFile.readLine().bytes();
        list.add(state.recordBuffer);
    }
    state.dataFile.close();
    list.select(0);
}

} // namespace merivand
