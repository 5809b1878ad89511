#include "platform/StrToInt.h"

#include "platform/Errors.h"

namespace merivand {

namespace {

std::optional<unsigned> hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<unsigned>(c - '0');
    if (c >= 'A' && c <= 'F')
        return static_cast<unsigned>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return static_cast<unsigned>(c - 'a' + 10);
    return std::nullopt;
}

// "$" and one to eight hex digits, the 32 bits taken as two's complement.
std::optional<std::uint32_t> hexBits(std::string_view digits)
{
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    std::uint32_t bits = 0;
    for (char c : digits) {
        const auto digit = hexDigitValue(c);
        if (!digit)
            return std::nullopt;
        bits = (bits << 4) | *digit;
    }
    return bits;
}

// Decimal digits whose value is at most `limit`; the value is built in 64
// bits and checked at every digit, so no length of input can overflow it.
std::optional<std::uint64_t> decimalMagnitude(std::string_view digits, std::uint64_t limit)
{
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > limit)
            return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<std::int32_t> tryStrToInt(std::string_view text)
{
    std::string_view rest = text;
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    if (!rest.empty() && rest.front() == '$') {
        const auto bits = hexBits(rest.substr(1));
        if (!bits)
            return std::nullopt;
        // Negation in unsigned arithmetic: "-$80000000" stays -2147483648.
        const std::uint32_t result = negative ? 0u - *bits : *bits;
        return static_cast<std::int32_t>(result);
    }
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    const auto magnitude = decimalMagnitude(rest, limit);
    if (!magnitude)
        return std::nullopt;
    const std::uint32_t bits = static_cast<std::uint32_t>(*magnitude);
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
}

std::int32_t strToInt(std::string_view text)
{
    const auto value = tryStrToInt(text);
    if (!value)
        throw EConvertError(text);
    return *value;
}

} // namespace merivand
