// The string-to-integer conversion against a plain reading of its rules:
// both give the same value, or both refuse the text.

#include "FuzzCheck.h"

#include "platform/Errors.h"
#include "platform/StrToInt.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace {

bool isDecimal(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c)
{
    if (isDecimal(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Spaces; an optional sign; then "$" and one to eight hex digits taken as
// 32-bit two's complement (negated after "-"), or decimal digits in the
// 32-bit range; nothing after.
std::optional<std::int32_t> reference(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool minus = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        minus = text[i] == '-';
        ++i;
    }
    if (i < text.size() && text[i] == '$') {
        ++i;
        std::size_t digits = text.size() - i;
        if (digits < 1 || digits > 8)
            return std::nullopt;
        std::int64_t value = 0;
        for (; i < text.size(); ++i) {
            int digit = hexValue(text[i]);
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + digit;
        }
        if (minus)
            value = -value;
        // Wrap to 32 bits by arithmetic modulo 2^32.
        value = ((value % 4294967296LL) + 4294967296LL) % 4294967296LL;
        return static_cast<std::int32_t>(value >= 2147483648LL ? value - 4294967296LL : value);
    }
    if (i == text.size())
        return std::nullopt;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        if (!isDecimal(text[i]))
            return std::nullopt;
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > 2147483648LL)
            return std::nullopt; // too large either way; the rest cannot bring it back
    }
    std::int64_t value = minus ? -magnitude : magnitude;
    if (value > 2147483647LL || value < -2147483648LL)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::optional<std::int32_t> expected = reference(text);
    const std::optional<std::int32_t> actual = merivand::tryStrToInt(text);
    FUZZ_REQUIRE(expected.has_value() == actual.has_value());
    if (expected)
        FUZZ_REQUIRE(*expected == *actual);

    // The raising form agrees, and names the refused text.
    bool raised = false;
    try {
        std::int32_t value = merivand::strToInt(text);
        FUZZ_REQUIRE(actual && value == *actual);
    } catch (const merivand::EConvertError& error) {
        raised = true;
        FUZZ_REQUIRE(error.message().find(text) != std::string::npos);
    }
    FUZZ_REQUIRE(raised == !actual.has_value());

    if (actual) {
        const std::int16_t low = merivand::low16(*actual);
        FUZZ_REQUIRE(static_cast<std::uint16_t>(low) == (static_cast<std::uint32_t>(*actual) & 0xFFFFu));
    }
    return 0;
}
