#pragma once

#include "scan/PatternMatcher.h"

#include <string>
#include <string_view>
#include <vector>

namespace merivand {

// A few runs of bytes at least one of which every match of `pattern`
// holds, or none when no such set is known: for a pattern without one run
// that every match holds, (fox|cat).*x among them, whose lines are worth
// matching only where one of fox and cat stands.
//
// The pattern is read as literal characters, groups, alternatives, small
// classes ([ab], [0-3]: each of their characters one alternative) and
// repetitions; a repetition that may take its part zero times (*, ?, {0,n})
// makes that part hold nothing for sure.  The escapes that stand for a
// class or a place (\d, \w, \b, \p{..}) and `.`, `^`, `$` hold nothing;
// anything else the reading does not know for sure (a group with options,
// a look-around, a nested class, an escape of a code) gives no set at all.
// Every run has at least two bytes and no line end; there are at most
// kMaxLiterals of them.  ASCII letters are as the pattern has them: in
// case-insensitive mode the search for them folds letter case.
inline constexpr std::size_t kMaxLiterals = 8;
std::vector<std::string> requiredLiteralSet(std::string_view pattern, FileEncoding encoding);

} // namespace merivand
