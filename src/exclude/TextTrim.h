#pragma once

#include <cctype>
#include <string_view>

namespace merivand {

// `text` without the white space at its two ends.
inline std::string_view trimmedText(std::string_view text)
{
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

} // namespace merivand
