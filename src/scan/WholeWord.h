#pragma once

#include "scan/Matcher.h"

#include <cstddef>
#include <memory>
#include <string_view>

namespace merivand {

// Words as a whole-word search takes them: word characters are the ASCII
// letters, digits and "_", and every character that is not ASCII (in Shift
// JIS the one-byte katakana too, so that a text makes the same words in
// either code page).  A byte that makes no character (a Shift JIS lead byte
// at the end of the file, a UTF-8 byte outside a well-formed sequence) is
// no word character.  A pattern takes the same rule into itself
// (PatternMatcher.h).

// True when a character begins at `at` of `line` (at == size() included);
// a line begins on a character.
bool isCharacterBoundary(std::string_view line, std::size_t at, bool utf8);

// The whole-word test around another matcher: a match of the inner one
// counts only when it begins and ends on character boundaries with no word
// character right before it and none right after it, in the reader's code
// page.
class WordBoundary : public MatcherCheck {
public:
    explicit WordBoundary(std::unique_ptr<Matcher> inner) : MatcherCheck(std::move(inner)) {}

    std::size_t matchAt(const LineReader& reader, std::size_t at) const override;

private:
    bool wordBefore(const LineReader& reader, std::size_t at) const;
    bool wordFrom(const LineReader& reader, std::size_t at) const;
};

} // namespace merivand
