/*
 * Holds the exclude patterns in two lists, one tried on file names and one on folder names, and
 * tells whether a name matches one of them. Patterns are turned into host form as they are added,
 * so the names asked about must be in host form too.
 */
#include "exclude/NamePatterns.h"

#include "exclude/GlobMatch.h"
#include "exclude/TextTrim.h"
#include "platform/CodePage.h"

#include <algorithm>

namespace merivand {

namespace {

// Names are matched in their host form, where a pattern's "\" or "[" is
// never the second byte of a Shift JIS character.
std::string hostFormOf(std::string_view programPattern)
{
    return toHostName(programPattern).value_or(std::string(programPattern));
}

bool anyMatches(const std::vector<std::string>& patterns, std::string_view name)
{
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& pattern) { return globMatches(pattern, name); });
}

} // namespace

// For "*.o;build/;tmp", "*.o" and "tmp" go into both lists and "build" into the folders' alone;
// empty entries and a lone "/" add nothing. The cut is made before the conversion: ";" and "/" are
// never the second byte of a Shift JIS character.
void NamePatterns::addList(std::string_view programList)
{
    while (!programList.empty()) {
        const std::size_t end = std::min(programList.find(';'), programList.size());
        std::string_view pattern = trimmedText(programList.substr(0, end));
        programList.remove_prefix(std::min(end + 1, programList.size()));
        if (pattern.ends_with('/')) {
            pattern.remove_suffix(1);
            if (!pattern.empty())
                addFolderPattern(pattern);
        } else if (!pattern.empty()) {
            addFilePattern(pattern);
            addFolderPattern(pattern);
        }
    }
}

// Takes the pattern whole: no ";" is split and no spaces are trimmed here.
void NamePatterns::addFilePattern(std::string_view programPattern)
{
    files_.push_back(hostFormOf(programPattern));
}

void NamePatterns::addFolderPattern(std::string_view programPattern)
{
    folders_.push_back(hostFormOf(programPattern));
}

bool NamePatterns::leavesOutFile(std::string_view hostName) const
{
    return anyMatches(files_, hostName);
}

bool NamePatterns::leavesOutFolder(std::string_view hostName) const
{
    return anyMatches(folders_, hostName);
}

} // namespace merivand
