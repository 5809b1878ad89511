#pragma once

#include "platform/CodePage.h"

#include <string>
#include <string_view>

namespace merivand {

// The program's code page for this run: [Default] CodePage of the settings
// file that lies beside the executable, 65001 for UTF-8 and anything else
// (or nothing) for Shift JIS.  It is read once, before the main window is
// created and before any text is converted, so it works on host paths: the
// executable's path (host encoding) with its extension replaced by ".INI".
// The value is read as integers are read from the settings file ("0x" in
// front for hexadecimal).
CodePage readStartCodePage(std::string_view hostExecutablePath);

// The host path of the settings file of an executable: the path up to its
// last "." after the last "/", then ".INI".
std::string hostSettingsPath(std::string_view hostExecutablePath);

} // namespace merivand
