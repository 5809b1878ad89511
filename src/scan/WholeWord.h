#pragma once

#include "scan/Matcher.h"
#include "scan/WordKind.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

namespace merivand {

// Words as a whole-word search takes them: a word is a run of word
// characters of one kind (WordKind.h: ASCII letters and digits with "_",
// kanji, hiragana, katakana with ー, full-width letters and digits, ...),
// so that カーソル is a word in カーソルを動かす and cat one in 猫cat.  A hit
// is a whole word when the character before it is no word character or,
// the hit beginning with a word character, one of another kind; and the
// same at its end with the character after it.  A hit that begins with a
// character that is no word character thus wants none before it, as with
// grep -w.  A byte that makes no character (a Shift JIS lead byte at the
// end of the line, a UTF-8 byte outside a well-formed sequence) is no word
// character.  Without WholeLine a line is its first 255 bytes: a word ends
// where they end, as a pattern sees the line.  A pattern takes the same rule into itself (PatternMatcher.h).

// Whether a word may begin (or end) between a character of kind `outside`
// and one of kind `inside`: `inside` the first (or last) character of the
// hit.
constexpr bool isWordEdge(WordKind outside, WordKind inside)
{
    return outside == WordKind::None || (inside != WordKind::None && inside != outside);
}

// True when a character begins at `at` of `line` (at == size() included);
// a line begins on a character.
bool isCharacterBoundary(std::string_view line, std::size_t at, bool utf8);

// Whether the bytes [begin, end) of a line at hand, `line` all of it, stand
// as a whole word by the rule above: the test of every plain search that
// has the line in one piece (the literal and the folded one).
bool standsAsWholeWord(std::string_view line, std::size_t begin, std::size_t end, bool utf8);

// The whole-word test around another matcher: a match of the inner one
// counts only when it begins and ends on character boundaries and at word
// edges, in the reader's code page.
class WordBoundary : public MatcherCheck {
public:
    explicit WordBoundary(std::unique_ptr<Matcher> inner) : MatcherCheck(std::move(inner)) {}

    std::size_t matchAt(const LineReader& reader, std::size_t at) const override;

private:
    std::optional<WordKind> kindBefore(const LineReader& reader, std::size_t at) const;
    std::optional<WordKind> kindFrom(const LineReader& reader, std::size_t at) const;
    std::optional<WordKind> kindAfter(const LineReader& reader, std::size_t at) const;
};

} // namespace merivand
