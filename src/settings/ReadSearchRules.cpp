/*
 * Reads each switch from the settings with false as the fallback, so a missing key leaves its rule
 * off.
 */
#include "settings/ReadSearchRules.h"

#include "settings/TIniFile.h"

namespace merivand {

SearchRules readSearchRules(const TIniFile& settings)
{
    // C++ requires these designators in the order SearchRules declares its members; a member left
    // out takes its default initialiser.
    return SearchRules{
        .anyLineEnd = settings.readBool("Search", "AnyLineEnd", false),
        .wholeLine = settings.readBool("Search", "WholeLine", false),
        .wholeCharacters = settings.readBool("Search", "WholeCharacters", false),
        .subfolders = settings.readBool("Search", "Subfolders", false),
        .detectEncoding = settings.readBool("Search", "DetectEncoding", false),
        .skipBinary = settings.readBool("Search", "SkipBinary", false),
        .regex = settings.readBool("Search", "Regex", false),
        .wholeWord = settings.readBool("Search", "WholeWord", false),
    };
}

} // namespace merivand
