/*
 * Copies a LineList's texts into strings in row order; an empty list gives an empty vector.
 */
#include "support/ListEntries.h"

#include "widgets/LineList.h"

namespace merivand::test {

std::vector<std::string> entries(const LineList& list)
{
    std::vector<std::string> result;
    for (int i = 0; i < list.count(); ++i)
        result.emplace_back(list.entryText(i));
    return result;
}

} // namespace merivand::test
