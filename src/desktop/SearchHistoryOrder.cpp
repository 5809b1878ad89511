/*
 * Reorders the search history on copies taken by value, so a caller's own list stays as it was.
 */
#include "desktop/SearchHistoryOrder.h"

#include "search/SearchHistoryFile.h"

#include <algorithm>

namespace merivand {

std::vector<std::string> withSearched(std::vector<std::string> oldestFirst, const std::string& searched)
{
    // Erasing first keeps a full list from losing its oldest string when one already in it is
    // searched again.
    std::erase(oldestFirst, searched);
    if (!searched.empty())
        oldestFirst.push_back(searched);
    if (oldestFirst.size() > kKeptSearchStrings)
        oldestFirst.erase(oldestFirst.begin(), oldestFirst.end() - kKeptSearchStrings);
    return oldestFirst;
}

std::vector<std::string> newestFirst(std::vector<std::string> oldestFirst)
{
    std::reverse(oldestFirst.begin(), oldestFirst.end());
    return oldestFirst;
}

} // namespace merivand
