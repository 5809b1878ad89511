#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace merivand {

// The string-to-integer conversion: leading spaces, an optional sign, then
// decimal digits in the 32-bit range or "$" and one to eight hex digits read
// as 32-bit two's complement (negated after "-"); nothing may follow.
std::optional<std::int32_t> tryStrToInt(std::string_view text);

// As tryStrToInt, raising EConvertError naming the text on failure.
std::int32_t strToInt(std::string_view text);

// The low 16 bits of a value, taken as signed.
constexpr std::int16_t low16(std::int32_t value)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFFu));
}

} // namespace merivand
