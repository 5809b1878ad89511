#pragma once

#include "scan/SearchRules.h"

#include <string>

namespace merivand {

// What one search of the desktop window asks for, as its controls had it
// when 検索 was pressed.  Text is program bytes.
struct DesktopRequest {
    std::string directory;   // the folder searched
    std::string searchText;  // at most 255 bytes
    bool matchCase = false;
    std::string mask = "*.*"; // the file-name mask, ";" between patterns
    std::string exclusions;   // ";" between names, "/" after a folder's
    SearchRules rules;        // [Search] keys, with the window's regex and whole-word choice
};

} // namespace merivand
