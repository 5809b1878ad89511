/*
 * Finds a character's word kind by looking its code up in one of two range tables, Unicode or
 * Shift JIS. wordKindOf turns the leading bytes into such a code and returns the kind of the range
 * holding it. wordKindClass goes the other way and writes the ranges of one kind as a bracket
 * class, computing EUC-JP codes from the Shift JIS table. Both directions read the same tables, so
 * a changed range changes both.
 */
#include "scan/WordKind.h"

#include "platform/CharacterBytes.h"

#include <cstdint>
#include <cstdio>

namespace merivand {

namespace {

// Both ends belong to the range; a single code has first equal to last.
struct Range {
    std::uint32_t first, last;
    WordKind kind;
};

// Unicode code points, in order.
constexpr Range kUnicode[] = {
    {'0', '9', WordKind::Latin},
    {'A', 'Z', WordKind::Latin},
    {'_', '_', WordKind::Latin},
    {'a', 'z', WordKind::Latin},
    {0xC0, 0xD6, WordKind::Latin},
    {0xD8, 0xF6, WordKind::Latin},
    {0xF8, 0x24F, WordKind::Latin},
    {0x386, 0x386, WordKind::Greek},
    {0x388, 0x3FF, WordKind::Greek},
    {0x400, 0x481, WordKind::Cyrillic},
    {0x48A, 0x52F, WordKind::Cyrillic},
    {0x3005, 0x3007, WordKind::Kanji},
    {0x3041, 0x3096, WordKind::Hiragana},
    {0x309D, 0x309F, WordKind::Hiragana},
    {0x30A1, 0x30FA, WordKind::Katakana},
    {0x30FC, 0x30FF, WordKind::Katakana},
    {0x31F0, 0x31FF, WordKind::Katakana},
    {0x3400, 0x4DBF, WordKind::Kanji},
    {0x4E00, 0x9FFF, WordKind::Kanji},
    {0xF900, 0xFAFF, WordKind::Kanji},
    {0xFF10, 0xFF19, WordKind::FullWidth},
    {0xFF21, 0xFF3A, WordKind::FullWidth},
    {0xFF3F, 0xFF3F, WordKind::FullWidth},
    {0xFF41, 0xFF5A, WordKind::FullWidth},
    {0xFF66, 0xFF9F, WordKind::Katakana},
    {0x20000, 0x3FFFF, WordKind::Kanji},
};

// Shift JIS (CP932) codes: one byte, or the lead byte times 256 and the
// second byte, in order.
constexpr Range kShiftJis[] = {
    {'0', '9', WordKind::Latin},
    {'A', 'Z', WordKind::Latin},
    {'_', '_', WordKind::Latin},
    {'a', 'z', WordKind::Latin},
    {0xA6, 0xDF, WordKind::Katakana},
    {0x8151, 0x8151, WordKind::FullWidth}, // ＿
    {0x8152, 0x8153, WordKind::Katakana},  // ヽ ヾ
    {0x8154, 0x8155, WordKind::Hiragana},  // ゝ ゞ
    {0x8158, 0x815A, WordKind::Kanji},     // 々 〆 〇
    {0x815B, 0x815B, WordKind::Katakana},  // ー
    {0x824F, 0x8258, WordKind::FullWidth},
    {0x8260, 0x8279, WordKind::FullWidth},
    {0x8281, 0x829A, WordKind::FullWidth},
    {0x829F, 0x82F1, WordKind::Hiragana},
    {0x8340, 0x8396, WordKind::Katakana},
    {0x839F, 0x83B6, WordKind::Greek},
    {0x83BF, 0x83D6, WordKind::Greek},
    {0x8440, 0x8460, WordKind::Cyrillic},
    {0x8470, 0x8491, WordKind::Cyrillic},
    {0x889F, 0x9FFC, WordKind::Kanji},
    {0xE040, 0xEAA4, WordKind::Kanji},
    {0xED40, 0xEEEC, WordKind::Kanji},
    {0xFA5C, 0xFC4B, WordKind::Kanji},
};

// Gives up at the first range that starts beyond the code, so the tables must stay ascending.
// 0x3040 passes 0x3005-0x3007, meets 0x3041 and is None.
template <std::size_t N>
WordKind kindIn(const Range (&ranges)[N], std::uint32_t code)
{
    for (const Range& range : ranges) {
        if (code < range.first)
            break;
        if (code <= range.last)
            return range.kind;
    }
    return WordKind::None;
}

// The sequence must be one whole well-formed character, since nothing is checked here. E3 81 82
// gives 0x3000 | 0x40 | 0x02 = 0x3042, which is Hiragana.
std::uint32_t utf8CodePoint(std::string_view sequence)
{
    // Goes through unsigned char because a plain char above 0x7F may be negative and would spread
    // its sign over the upper bits.
    const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(sequence[i])); };
    switch (sequence.size()) {
    case 1:
        return byte(0);
    case 2:
        return (byte(0) & 0x1F) << 6 | (byte(1) & 0x3F);
    case 3:
        return (byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    default:
        return (byte(0) & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
    }
}

// A Shift JIS code as EUC-JP's (JIS X 0208 through its rows); 0 for the
// codes beyond row 94, which EUC-JP writes otherwise.
std::uint32_t eucJpCode(std::uint32_t shiftJis)
{
    // Half-width katakana take the prefix byte 0x8E in EUC-JP: 0xB1 becomes 0x8EB1.
    if (shiftJis < 0x100)
        return shiftJis < 0x80 ? shiftJis : 0x8E00 | shiftJis;
    std::uint32_t lead = shiftJis >> 8, trail = shiftJis & 0xFF;
    if (lead >= 0xF0)
        return 0;
    // A lead byte covers two rows, and the two subtrahends close the gap between lead bytes 0x9F
    // and 0xE0. 0x82A0 gives row 0x23 here; its trail 0xA0 drops to 0x9F, which moves it on to row
    // 0x24, cell 0x22, so the result is 0xA4A2.
    std::uint32_t row = ((lead - (lead < 0xA0 ? 0x71 : 0xB1)) << 1) + 1;
    // 0x7F is no trail byte in Shift JIS, so the ones above it move down by one to keep the cells
    // consecutive.
    if (trail > 0x7F)
        --trail;
    std::uint32_t cell = trail - 0x1F;
    if (trail >= 0x9E) {
        ++row;
        cell = trail - 0x7D;
    }
    return (row | 0x80) << 8 | (cell | 0x80);
}

std::string codePoint(std::uint32_t code)
{
    char text[16];
    std::snprintf(text, sizeof text, "\\x{%X}", static_cast<unsigned>(code));
    return text;
}

template <std::size_t N>
std::string classOf(const Range (&ranges)[N], WordKind kind, std::uint32_t (*code)(std::uint32_t))
{
    std::string members;
    for (const Range& range : ranges) {
        // Converting the two ends is enough, as the conversion keeps the order of codes within a
        // range. With eucJpCode the range from 0xFA5C has 0 at both ends and is left out.
        const std::uint32_t first = code(range.first), last = code(range.last);
        if (range.kind != kind || first == 0 || last == 0)
            continue;
        members += codePoint(first);
        if (last != first)
            members += "-" + codePoint(last);
    }
    return "[" + members + "]";
}

std::uint32_t asItIs(std::uint32_t code)
{
    return code;
}

} // namespace

WordKind wordKindOf(std::string_view character, bool utf8)
{
    const auto lead = static_cast<unsigned char>(character[0]);
    if (utf8) {
        const std::size_t length = wellFormedUtf8Length(character);
        return length == 0 ? WordKind::None : kindIn(kUnicode, utf8CodePoint(character.substr(0, length)));
    }
    if (!isShiftJisLeadByte(lead))
        return kindIn(kShiftJis, lead);
    if (character.size() < 2)
        return WordKind::None;
    return kindIn(kShiftJis, std::uint32_t{lead} << 8 | static_cast<unsigned char>(character[1]));
}

std::string wordKindClass(WordKind kind, KindEncoding encoding)
{
    switch (encoding) {
    case KindEncoding::Utf8:
        return classOf(kUnicode, kind, asItIs);
    case KindEncoding::ShiftJis:
        return classOf(kShiftJis, kind, asItIs);
    case KindEncoding::EucJp:
        break;
    }
    return classOf(kShiftJis, kind, eucJpCode);
}

} // namespace merivand
