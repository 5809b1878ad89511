#pragma once

#include <string>
#include <vector>

namespace merivand {

// The search history as the desktop window keeps it: the history file's
// order (oldest first, see search/SearchHistoryFile.h), the string searched
// last at its end.  A string searched again moves to the end, so that no
// string is listed twice; the empty string is never kept.  At most
// kKeptSearchStrings are kept, the oldest dropped first.
std::vector<std::string> withSearched(std::vector<std::string> oldestFirst, const std::string& searched);

// The same strings as the box lists them: newest first.
std::vector<std::string> newestFirst(std::vector<std::string> oldestFirst);

} // namespace merivand
