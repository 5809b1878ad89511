#pragma once

#include "replace/ReplacementTemplate.h"
#include "scan/LineMatcher.h"

#include <memory>
#include <string>
#include <string_view>

namespace merivand {

class PatternMatcher;

// The text each match of a search is replaced by: `text` as a
// ReplacementTemplate (as it stands for a plain search string), the groups
// of a pattern found by matching the hit line again from the match on.
// Lines and text are UTF-8.
class MatchReplacement {
public:
    // `pattern`: the search string, a pattern unless `literal`; its case
    // and whole-word rules as the search had them.
    MatchReplacement(std::string_view text, std::string_view pattern, bool literal, bool caseSensitive,
        bool wholeWord);
    ~MatchReplacement();
    MatchReplacement(const MatchReplacement&) = delete;
    MatchReplacement& operator=(const MatchReplacement&) = delete;

    std::string operator()(std::string_view line, const MatchSpan& match) const;

private:
    ReplacementTemplate template_;
    std::unique_ptr<PatternMatcher> matcher_; // only when the text names groups
};

} // namespace merivand
