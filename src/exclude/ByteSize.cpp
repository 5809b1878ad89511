/*
 * Reads a size by splitting off a unit letter, then summing the digits with overflow checks.
 */
#include "exclude/ByteSize.h"

#include "exclude/TextTrim.h"

#include <cctype>
#include <limits>

namespace merivand {

namespace {

// The bytes one unit of the suffix stands for; 0 for no known suffix.
std::uint64_t unitOf(char suffix)
{
    switch (std::toupper(static_cast<unsigned char>(suffix))) {
    case 'K':
        return std::uint64_t{1} << 10;
    case 'M':
        return std::uint64_t{1} << 20;
    case 'G':
        return std::uint64_t{1} << 30;
    default:
        return 0;
    }
}

} // namespace

std::optional<std::uint64_t> parseByteSize(std::string_view text)
{
    text = trimmedText(text);
    std::uint64_t unit = 1;
    // Any last character but a digit is taken as the suffix; an unknown one gives unit 0 and fails
    // below, as does "K" alone. "2k" gives 2 * 1024 = 2048, but "2 K" fails on the space left
    // after the 2.
    if (!text.empty() && !std::isdigit(static_cast<unsigned char>(text.back()))) {
        unit = unitOf(text.back());
        text.remove_suffix(1);
    }
    if (unit == 0 || text.empty())
        return std::nullopt;
    constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, since unsigned overflow would wrap unnoticed.
        if (value > (most - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    if (value > most / unit)
        return std::nullopt;
    return value * unit;
}

} // namespace merivand
