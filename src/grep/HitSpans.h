#pragma once

#include "scan/LineMatcher.h"
#include "scan/PatternMatcher.h"

#include <string>
#include <string_view>
#include <vector>

namespace merivand {

// Where a hit line (UTF-8, as printed) holds the matches of the pattern:
// every match from the line's start, each found after the one before.
// One finder is used by one thread at a time.
class HitSpans {
public:
    // `pattern` in UTF-8, a plain string when `fixedString`.  Throws
    // PatternError for an invalid one.
    HitSpans(std::string_view pattern, bool fixedString, bool caseSensitive, bool wholeWord);

    std::vector<MatchSpan> find(std::string_view line) const;

private:
    PatternMatcher matcher_;
};

// `text` as a pattern that matches it literally.
std::string literalPattern(std::string_view text);

} // namespace merivand
