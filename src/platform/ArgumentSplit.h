#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace merivand {

// A byte range [begin, end) of a text that came from an inserted value
// rather than from the template it was inserted into.  It may be empty: an
// empty value still marks the place of a word.
struct LiteralRange {
    std::size_t begin = 0;
    std::size_t end = 0;
    friend bool operator==(const LiteralRange&, const LiteralRange&) = default;
};

// Splits a parameter text into words the way a POSIX shell splits a simple
// command, without any expansion:
// - space, tab and newline separate words outside quotes;
// - '...' keeps every byte up to the next single quote;
// - "..." keeps every byte, except that a backslash before $ ` " \ or a
//   newline quotes that byte (a backslash-newline disappears);
// - outside quotes a backslash quotes the next byte (backslash-newline
//   disappears);
// - $, `, ~, * and the like are ordinary bytes: nothing is expanded;
// - a quote left open runs to the end of the text.
// The bytes inside `literals` take no part in any of this: each is appended
// to the word in progress as it is, so an inserted value can never start,
// end or split a word, open or close a quote, or be escaped.  A word that
// holds a literal range, even an empty one, is a word even when it is
// otherwise empty.  A backslash with nothing of the template to quote (at
// the end, or right before an inserted value, even an empty one) stands
// for itself.
// Ranges may be in any order; overlapping ranges are merged, and a range
// that begins behind the end of the text is ignored.
std::vector<std::string> splitArguments(std::string_view text, const std::vector<LiteralRange>& literals = {});

} // namespace merivand
