#pragma once

namespace merivand {

class Tfrm_QUARVEL;

// The click on Btn_Exec: the search run over the main window's controls,
// then the result list, shown modally.
void runSearchCommand(Tfrm_QUARVEL& window);

} // namespace merivand
