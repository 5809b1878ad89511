#pragma once

#include "platform/CodePage.h"

#include <string>
#include <string_view>

namespace merivand {

// The host path of the settings file beside an executable: the settings-file
// name rule (settingsFileName) applied to the executable's path in program
// bytes.  The rule's delimiters are ASCII bytes that no character of either
// code page holds, so the start code page gives the same name as any.  A
// path without a form in the code page has the rule applied to its host
// name, so that its settings file is found all the same.
std::string hostSettingsPath(std::string_view hostExecutablePath);

// The program's code page for this run: [Default] CodePage of the settings
// file at `hostSettingsFile` (host encoding), 65001 for UTF-8 and anything
// else (or nothing) for Shift JIS.  It is read once, before the main window
// is created and before any text is converted.  The value is read as
// integers are read from the settings file ("0x" in front for hexadecimal).
CodePage readStartCodePage(const std::string& hostSettingsFile);

} // namespace merivand
