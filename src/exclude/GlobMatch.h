#pragma once

#include <string_view>

namespace merivand {

// Whether the host name `name` (no "/") matches the wildcard pattern
// `pattern`: "*" anything, "?" one character, "[...]" a set ("[!...]" or
// "[^...]" its complement), "\" takes the next byte as it is; letter case
// counts, and a leading "." is matched like any byte.  These are the rules
// of grep's --exclude and of one part of a git ignore pattern.
bool globMatches(std::string_view pattern, std::string_view name);

// Whether `pattern` holds a wildcard at all (it is then compared as it is).
bool holdsWildcard(std::string_view pattern);

} // namespace merivand
