#pragma once

#include "platform/ShortString.h"

#include <cstddef>

namespace merivand {

// The program's upper-casing: byte by byte, a-z (0x61-0x7A) lowered by 0x20,
// every other byte kept.  Double-byte characters are not recognised, so a
// second byte in a-z changes too (テ 83 65 becomes ウ 83 45); the search
// string and the lines go through the same mapping, so they still meet.
constexpr unsigned char upperByte(unsigned char byte)
{
    return byte >= 0x61 && byte <= 0x7A ? static_cast<unsigned char>(byte - 0x20) : byte;
}

ShortString upperCase(const ShortString& text);

// Upper-cases `size` bytes in place.
void upperCaseBytes(char* bytes, std::size_t size);

} // namespace merivand
