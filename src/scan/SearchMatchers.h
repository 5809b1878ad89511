#pragma once

#include "scan/LineMatcher.h"
#include "scan/RuleScanner.h"

#include <memory>
#include <string>
#include <string_view>

namespace merivand {

// The matcher a search string calls for under a scan's rules: the pattern
// (regex) or the literal string, inside the whole-word check (wholeWord),
// and the bytes every match holds, for finding the lines worth matching.
class SearchMatchers {
public:
    // Throws PatternError for an invalid pattern.
    SearchMatchers(std::string_view searchString, bool caseSensitive, const ScanRules& rules);

    const LineMatcher& matcher() const { return wholeWord_ ? *wholeWord_ : *base_; }
    // Empty when no run of bytes is known.
    const std::string& prefilter() const { return prefilter_; }
    bool foldsPrefilter() const { return foldsPrefilter_; }

private:
    std::unique_ptr<LineMatcher> base_;
    std::unique_ptr<LineMatcher> wholeWord_;
    std::string prefilter_;
    bool foldsPrefilter_;
};

} // namespace merivand
