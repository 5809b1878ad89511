#include "results/DisplayCommand.h"

#include "app/ProgramState.h"
#include "results/HandOver.h"

namespace merivand {

namespace {

// The settings object exists whenever a result list can be open; without
// one (start-up failed before opening it) the read falls back to its
// default, false.
bool editorUse(const ProgramState& state)
{
    return state.settings && state.settings->readBool("Editor", "EditorUse", false);
}

} // namespace

void runDisplayCommand(ProgramState& state, int selectedIndex, const DisplayActions& actions)
{
    if (selectedIndex < 0)
        return;
    handOver(state, selectedIndex);
    if (editorUse(state))
        actions.launchEditor();
    else
        actions.openViewer();
}

} // namespace merivand
