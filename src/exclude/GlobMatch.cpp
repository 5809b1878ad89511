#include "exclude/GlobMatch.h"

#include <fnmatch.h>
#include <string>

namespace merivand {

namespace {

// Whether `pattern` is "*" and a tail without wildcards ("*.o"), the most
// common ignore pattern: matched by the tail alone.
bool isStarAndTail(std::string_view pattern)
{
    return pattern.size() > 1 && pattern.front() == '*' && !holdsWildcard(pattern.substr(1));
}

} // namespace

bool holdsWildcard(std::string_view pattern)
{
    return pattern.find_first_of("*?[\\") != std::string_view::npos;
}

bool globMatches(std::string_view pattern, std::string_view name)
{
    if (!holdsWildcard(pattern))
        return pattern == name;
    if (isStarAndTail(pattern))
        return name.ends_with(pattern.substr(1));
    // fnmatch reads characters of the process's character type (UTF-8 in
    // the program); bytes that are no character of it are taken one by one.
    thread_local std::string patternText;
    thread_local std::string nameText;
    patternText.assign(pattern);
    nameText.assign(name);
    return ::fnmatch(patternText.c_str(), nameText.c_str(), 0) == 0;
}

} // namespace merivand
