#include "results/EditorLaunch.h"

namespace merivand {

void launchEditor(ProgramState& /*state*/)
{
}

} // namespace merivand
