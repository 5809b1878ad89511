#pragma once

#include "scan/LineMatcher.h"

#include <cstddef>
#include <string_view>

namespace merivand {

// Words as a whole-word search takes them: word characters are the ASCII
// letters, digits and "_", and every character that is not ASCII (in Shift
// JIS the one-byte katakana too, so that a text makes the same words in
// either code page).  A byte that makes no character (a Shift JIS lead byte
// at the end of the line, a UTF-8 byte outside a well-formed sequence) is
// no word character.

// True when a character begins at `at` of `line` (at == size() included);
// a line begins on a character.
bool isCharacterBoundary(std::string_view line, std::size_t at, bool utf8);

// True when [begin, end) of `line` begins and ends on a word boundary: both
// ends on character boundaries, no word character right before begin and
// none right from end.
bool isWholeWord(std::string_view line, MatchSpan span, bool utf8);

// The matches of another matcher that are whole words.  Suits a matcher that
// has one match at each place (the literal one); a pattern takes the rule
// into itself instead (PatternMatcher), since a shorter match at the same
// place may be a whole word where the longer is not.
class WholeWordMatcher final : public LineMatcher {
public:
    WholeWordMatcher(const LineMatcher& inner, bool utf8) : inner_(inner), utf8_(utf8) {}

    std::optional<MatchSpan> find(std::string_view line, std::size_t from) const override;

private:
    const LineMatcher& inner_;
    bool utf8_;
};

} // namespace merivand
