#pragma once

#include "platform/CodePage.h"

#include <string>
#include <string_view>

namespace merivand {

// The settings file's name for an executable path (program code page): the
// path up to its last "." when that comes after every "/" and ":" (a
// double-byte character's second byte never counts), then ".INI".  Not cut:
// the host takes paths of any length.
std::string settingsFileName(std::string_view executablePath);
// The same rule on a path in `page`: with CodePage::Utf8, on the host's own
// name, whose characters of several bytes hold no ASCII byte.
std::string settingsFileName(std::string_view executablePath, CodePage page);

} // namespace merivand
