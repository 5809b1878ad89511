/*
 * Puts a hit's location into the program state and the PointerFile, and reads which way hits open.
 */
#include "desktop/HandOverHit.h"

#include "app/ProgramState.h"
#include "workfiles/HitLocation.h"

namespace merivand {

void handOverHit(ProgramState& state, const ListedHit& hit)
{
    state.recordBuffer = formHitLocation(hit.path, hit.line);
    state.pointerFile.bind(state.paths.pointerFile.view());
    state.pointerFile.openForWriting();
    state.pointerFile.writeLine(state.recordBuffer);
    state.pointerFile.flush();
    state.pointerFile.close();
}

bool opensInEditor(const ProgramState& state)
{
    // Without a settings object, as without the key, the answer is the viewer.
    return state.settings && state.settings->readBool("Editor", "EditorUse", false);
}

} // namespace merivand
