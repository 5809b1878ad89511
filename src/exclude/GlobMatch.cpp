#include "exclude/GlobMatch.h"

#include <fnmatch.h>
#include <string>

namespace merivand {

bool holdsWildcard(std::string_view pattern)
{
    return pattern.find_first_of("*?[\\") != std::string_view::npos;
}

bool globMatches(std::string_view pattern, std::string_view name)
{
    if (!holdsWildcard(pattern))
        return pattern == name;
    // fnmatch reads characters of the process's character type (UTF-8 in
    // the program); bytes that are no character of it are taken one by one.
    return ::fnmatch(std::string(pattern).c_str(), std::string(name).c_str(), 0) == 0;
}

} // namespace merivand
