/*
 * Writes text and raw bytes as JSON. appendJsonData first walks the bytes one UTF-8 character at a
 * time and from the result picks the escaped string or Base64, so that bytes which are no UTF-8
 * still reach the reader unchanged. Output is appended to the caller's string, and no state is
 * kept between calls.
 */
#include "grep/JsonText.h"

#include <cstdint>

namespace merivand {

void appendJsonString(std::string& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += kHex[byte >> 4];
                out += kHex[byte & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

namespace {

void appendBase64(std::string& out, std::string_view bytes)
{
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes make 24 bits, written as four digits of six bits from the top: "Man" gives
        // 19, 22, 5, 46, which is "TWFu".
        const std::uint32_t group = std::uint32_t(std::uint8_t(bytes[i])) << 16
            | std::uint32_t(std::uint8_t(bytes[i + 1])) << 8 | std::uint8_t(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6)
            out += kDigits[(group >> shift) & 63];
    }
    const std::size_t left = bytes.size() - i;
    if (left == 0)
        return;
    // One or two bytes remain. The absent ones count as zero bits and "=" fills the group up to
    // four: "M" gives "TQ==", "Ma" gives "TWE=".
    std::uint32_t group = std::uint32_t(std::uint8_t(bytes[i])) << 16;
    if (left == 2)
        group |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
    out += kDigits[(group >> 18) & 63];
    out += kDigits[(group >> 12) & 63];
    out += left == 2 ? kDigits[(group >> 6) & 63] : '=';
    out += '=';
}

// The length of the well-formed UTF-8 character at `at`, or 0.
std::size_t characterAt(std::string_view bytes, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    std::size_t size = 0;
    unsigned char low = 0x80, high = 0xBF; // the second byte's range
    // Leads C0 and C1 could only begin overlong forms and leave the size 0. The narrower second
    // byte refuses overlong forms after E0 and F0, surrogates after ED and values above U+10FFFF
    // after F4.
    if (lead >= 0xC2 && lead <= 0xDF)
        size = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        size = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
    else if (lead >= 0xF0 && lead <= 0xF4)
        size = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
    // The size is tested before the second byte is read, so a character cut off by the end gives 0
    // without reading past it.
    if (size == 0 || at + size > bytes.size() || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (std::size_t i = 2; i < size; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    }
    return size;
}

} // namespace

bool isWellFormedUtf8(std::string_view bytes)
{
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t size = characterAt(bytes, at);
        if (size == 0)
            return false;
        at += size;
    }
    return true;
}

void appendJsonData(std::string& out, std::string_view bytes)
{
    if (isWellFormedUtf8(bytes)) {
        out += "{\"text\":";
        appendJsonString(out, bytes);
    } else {
        out += "{\"bytes\":\"";
        appendBase64(out, bytes);
        out += '"';
    }
    out += '}';
}

} // namespace merivand
