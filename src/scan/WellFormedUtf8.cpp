#include "scan/WellFormedUtf8.h"

#include <cstdint>
#include <cstring>

namespace merivand {

namespace {

bool continues(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed character at `at` (before `end`), or 0.
std::size_t characterAt(const unsigned char* at, const unsigned char* end)
{
    const unsigned char lead = at[0];
    const auto left = static_cast<std::size_t>(end - at);
    if (lead >= 0xC2 && lead <= 0xDF)
        return left >= 2 && continues(at[1]) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
        // E0: no overlong form; ED: no surrogate.
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
        return left >= 3 && at[1] >= low && at[1] <= high && continues(at[2]) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        // F0: no overlong form; F4: nothing beyond U+10FFFF.
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
        return left >= 4 && at[1] >= low && at[1] <= high && continues(at[2]) && continues(at[3]) ? 4 : 0;
    }
    return 0;
}

} // namespace

bool isWellFormedUtf8(std::string_view text)
{
    const auto* at = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* const end = at + text.size();
    while (at < end) {
        // Runs of ASCII eight bytes at a time.
        while (end - at >= 8) {
            std::uint64_t word;
            std::memcpy(&word, at, 8);
            if (word & 0x8080808080808080u)
                break;
            at += 8;
        }
        if (at == end)
            break;
        if (*at < 0x80) {
            ++at;
            continue;
        }
        const std::size_t length = characterAt(at, end);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

} // namespace merivand
