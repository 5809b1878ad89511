#include "search/SearchCommand.h"

namespace merivand {

void runSearchCommand(Tfrm_QUARVEL& /*window*/)
{
}

} // namespace merivand
