#pragma once

#include "scan/LineMatcher.h"

#include <string>
#include <vector>

namespace merivand {

// The search string as the occurrence test takes it, one line at a time:
// byte for byte, ASCII letters folded in case-insensitive mode.  With
// `wholeCharacters` an occurrence begins and ends on character boundaries
// and letters are folded in single-byte characters only, as the rule
// scanner does.
class LiteralMatcher final : public LineMatcher {
public:
    LiteralMatcher(std::string_view needle, bool caseSensitive, bool wholeCharacters, bool utf8);

    std::optional<MatchSpan> find(std::string_view line, std::size_t from) const override;

private:
    bool occursAt(std::string_view line, std::size_t at) const;

    std::string needle_;
    std::vector<bool> folds_; // fold the needle's byte i
    bool wholeCharacters_;
    bool utf8_;
};

} // namespace merivand
