#pragma once

#include <cstddef>
#include <string_view>

namespace merivand {

// How the bytes of the two code pages make characters, whichever page is
// active.

// A Shift JIS lead byte: it takes the next byte with it into one character.
constexpr bool isShiftJisLeadByte(unsigned char byte)
{
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The length of the well-formed UTF-8 sequence at the start of `text` (1 for
// ASCII, 2 to 4), or 0 when none begins there: overlong forms, surrogates,
// values past U+10FFFF and sequences cut short by the end of `text` are not
// well formed.
constexpr std::size_t wellFormedUtf8Length(std::string_view text)
{
    if (text.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    // The range of the second byte narrows for some leads.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    const auto second = static_cast<unsigned char>(text[1]);
    if (second < low || second > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

// The length of the character at the start of `text`: its well-formed UTF-8
// sequence, or one byte where none begins.
constexpr std::size_t utf8CharacterLength(std::string_view text)
{
    const std::size_t length = wellFormedUtf8Length(text);
    return length > 0 ? length : 1;
}

} // namespace merivand
