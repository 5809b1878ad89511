#pragma once

#include "scan/SearchRules.h"

namespace merivand {

class TIniFile;

// Reads [Search] AnyLineEnd, WholeLine, WholeCharacters and Subfolders with
// the settings object's boolean read, each false by default.
SearchRules readSearchRules(const TIniFile& settings);

} // namespace merivand
