#pragma once

#include <string>
#include <string_view>

namespace merivand {

// Appends `text` (UTF-8) as a JSON string, quotes included: ", \ and the
// bytes below 0x20 escaped, everything else as it is.
void appendJsonString(std::string& out, std::string_view text);

// Appends arbitrary bytes as the JSON Lines of ripgrep carry them: an
// object {"text":"..."} when they are well-formed UTF-8, else
// {"bytes":"..."} with their standard Base64.
void appendJsonData(std::string& out, std::string_view bytes);

// Whether `bytes` are well-formed UTF-8 (no surrogates, no overlong forms,
// nothing above U+10FFFF).
bool isWellFormedUtf8(std::string_view bytes);

} // namespace merivand
