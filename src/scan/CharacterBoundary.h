#pragma once

#include "platform/CharacterBytes.h"

#include <cstddef>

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

} // namespace merivand
