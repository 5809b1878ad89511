#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace merivand {

// Reads one value from a profile (INI) file, parsing the file anew at every
// call.  Returns nothing for a missing or unreadable file, section or key,
// and for a key line without "=".  Names are matched ignoring ASCII letter
// case after trimming; the first matching section, and the first matching
// key in it, win.  `hostPath` is in the host encoding.  A file that is
// another user's (root's aside), or that others may write, is never read:
// every value is missing.
std::optional<std::string> readProfileString(const std::string& hostPath,
                                             std::string_view section,
                                             std::string_view key);

// True when a file is at `hostPath` that readProfileString refuses to read
// for its owner or mode.
bool isRefusedProfile(const std::string& hostPath);

} // namespace merivand
