#include "settings/ReadSearchRules.h"

#include "settings/TIniFile.h"

namespace merivand {

SearchRules readSearchRules(const TIniFile& settings)
{
    return SearchRules{
        .anyLineEnd = settings.readBool("Search", "AnyLineEnd", false),
        .wholeLine = settings.readBool("Search", "WholeLine", false),
        .wholeCharacters = settings.readBool("Search", "WholeCharacters", false),
        .subfolders = settings.readBool("Search", "Subfolders", false),
    };
}

} // namespace merivand
