/*
 * Copies the [Search] keys into the rules a run works by. Switches become booleans, while the size
 * and the dates stay text, unparsed here. readSearchRules calls readLeaveOutRules to fill the
 * nested part.
 */
#include "settings/ReadSearchRules.h"

#include "settings/TIniFile.h"

namespace merivand {

LeaveOutRules readLeaveOutRules(const TIniFile& settings)
{
    LeaveOutRules rules;
    // Read uncut, since readString would drop whatever follows byte 255 of the list.
    rules.exclude = settings.readWholeString("Search", "Exclude", "");
    rules.ignoreFiles = settings.readBool("Search", "IgnoreFiles", false);
    rules.hidden = settings.readBool("Search", "Hidden", false);
    rules.maxFileSize = settings.readString("Search", "MaxFileSize", "").bytes();
    rules.modifiedAfter = settings.readString("Search", "ModifiedAfter", "").bytes();
    rules.modifiedBefore = settings.readString("Search", "ModifiedBefore", "").bytes();
    return rules;
}

SearchRules readSearchRules(const TIniFile& settings)
{
    // A switch passes through an integer conversion: "2" gives true, but "yes" does not convert
    // and gives the default, false. The initializers must keep the order of SearchRules' members.
    return SearchRules{
        .anyLineEnd = settings.readBool("Search", "AnyLineEnd", false),
        .wholeLine = settings.readBool("Search", "WholeLine", false),
        .wholeCharacters = settings.readBool("Search", "WholeCharacters", false),
        .subfolders = settings.readBool("Search", "Subfolders", false),
        .detectEncoding = settings.readBool("Search", "DetectEncoding", false),
        .skipBinary = settings.readBool("Search", "SkipBinary", false),
        .regex = settings.readBool("Search", "Regex", false),
        .wholeWord = settings.readBool("Search", "WholeWord", false),
        .foldWidth = settings.readBool("Search", "FoldWidth", false),
        .foldKana = settings.readBool("Search", "FoldKana", false),
        .leaveOut = readLeaveOutRules(settings),
    };
}

} // namespace merivand
