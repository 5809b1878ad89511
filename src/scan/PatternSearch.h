#pragma once

#include "scan/PatternMatcher.h"
#include "scan/SearchRules.h"

#include <string>
#include <string_view>
#include <vector>

namespace merivand {

// A search string taken as a pattern under a scan's rules: the matcher
// (with wholeWord's rule built in, and the pattern folded under the folds,
// FoldedPattern.h) and the bytes every match holds, for finding the lines
// worth matching.
class PatternSearch {
public:
    // Throws PatternError for an invalid pattern.
    PatternSearch(std::string_view pattern, bool caseSensitive, const SearchRules& rules);

    const PatternMatcher& matcher() const { return matcher_; }
    // Empty when no run of bytes is known.
    const std::string& prefilter() const { return prefilter_; }
    bool foldsPrefilter() const { return foldsPrefilter_; }
    // The runs one of which every match holds: prefilter() alone when it
    // is known, else a set of a few (LiteralSet.h), else none.
    const std::vector<std::string>& prefilters() const { return prefilters_; }
    // Under a fold: the run of characters every match of the pattern as
    // typed holds, whose folded forms every match of the folded pattern
    // holds, for FoldedMatcher to find; empty for none (also for a run
    // with a voiced mark, which the folded search reads with the letter
    // before it).
    const std::string& foldedLiteral() const { return foldedLiteral_; }

private:
    std::string pattern_; // as compiled
    PatternMatcher matcher_;
    std::string prefilter_;
    bool foldsPrefilter_;
    std::vector<std::string> prefilters_;
    std::string foldedLiteral_;
};

} // namespace merivand
