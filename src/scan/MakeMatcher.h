#pragma once

#include "scan/Matcher.h"
#include "scan/ScanKernel.h"
#include "scan/SearchRules.h"

#include <memory>
#include <string_view>

namespace merivand {

// The matcher a run looks for `searchString` (as typed) with: the literal
// finder, byte for byte or upper-cased, or with FoldWidth or FoldKana the
// folded one (FoldedMatcher.h), wrapped in the whole-character test
// and the whole-word test when the rules ask for them.  (A pattern, with
// regex, is matched line by line instead: MatchScanner.h.)  The one place where a run's rules pick what
// is matched.  Nothing (a null pointer) when the string can never occur in
// a line: an empty one, one longer than 255 bytes, one holding a CR or
// 0x1A, or with anyLineEnd an LF.
std::unique_ptr<Matcher> makeMatcher(std::string_view searchString, bool caseSensitive, const SearchRules& rules,
    ScanKernel kernel = ScanKernel::Fastest);

} // namespace merivand
