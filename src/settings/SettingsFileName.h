#pragma once

#include <string>
#include <string_view>

namespace merivand {

// The settings file's name for an executable path (program code page): the
// path up to its last "." when that comes after every "/" and ":" (a
// double-byte character's second byte never counts), then ".INI".  Not cut:
// the host takes paths of any length.
std::string settingsFileName(std::string_view executablePath);

} // namespace merivand
