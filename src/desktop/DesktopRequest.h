#pragma once

#include "scan/SearchRules.h"

#include <cstdint>
#include <memory>
#include <string>

namespace merivand {

class LiveIndex;

// What one search of the desktop window asks for, as its controls had it
// when 検索 was pressed.  Text is program bytes.
struct DesktopRequest {
    std::string directory;   // the folder searched
    std::string searchText;  // at most 255 bytes
    bool matchCase = false;
    std::string mask = "*.*"; // the file-name mask, ";" between patterns
    std::string exclusions;   // ";" between names, "/" after a folder's
    SearchRules rules;        // [Search] keys, with the window's regex and whole-word choice
    // 索引を使う: the search asks the index of the folder and teaches it
    // (index/TreeIndex.h), whose files take at most `indexMaxBytes`; once
    // it has completed, `liveIndex` keeps that index fresh.
    bool useIndex = false;
    std::uint64_t indexMaxBytes = 0;
    std::shared_ptr<LiveIndex> liveIndex{};
};

} // namespace merivand
