#pragma once

#include "platform/CharacterBytes.h"
#include "scan/Matcher.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace merivand {

// Where characters begin in bytes of a code page.  Shift JIS: a lead byte
// 0x81-0x9F or 0xE0-0xFC takes the next byte with it, whatever that byte
// is.  UTF-8: a code point's valid sequence is one character, and every
// byte that is not part of one is a character of its own.

// The length of the valid UTF-8 sequence that begins at `p` (2 to 4), or 1
// for an ASCII byte or a byte that begins no valid sequence; only the bytes
// in [p, end) are looked at.
std::size_t utf8SequenceLength(const unsigned char* p, const unsigned char* end);

// True when a UTF-8 character begins at `p`: no valid sequence that begins
// at one of the three bytes in front of it (from `begin` on) covers it.
bool isUtf8Boundary(const unsigned char* begin, const unsigned char* p, const unsigned char* end);

// The whole-character test around another matcher: a match of the inner
// one counts only when it begins and ends on character boundaries of the
// reader's code page (LineReader::isBoundary); in Shift JIS, where letter
// case is folded in single-byte characters only, the second bytes of the
// search string's double-byte characters must also stand in the line as
// they were typed.
class CharacterBoundary : public MatcherCheck {
public:
    // `searchString` as typed, as the inner matcher was made from it.
    CharacterBoundary(std::unique_ptr<Matcher> inner, std::string_view searchString, bool caseSensitive);

    std::size_t matchAt(const LineReader& reader, std::size_t at) const override;

private:
    bool fitsShiftJis(const LineReader& reader, std::size_t at) const;

    std::string searchString_;
    bool caseSensitive_;
    // Shift JIS: the second bytes of the search string's characters, and
    // whether its last character is whole.
    std::vector<std::size_t> trailOffsets_;
    bool endsOnBoundary_ = true;
};

} // namespace merivand
