#pragma once

#include <string_view>

namespace merivand {

// Whether `text` is well-formed UTF-8: every character in its shortest
// form, none a surrogate or beyond U+10FFFF, none cut off at the end (what
// iconv converts from UTF-8 without an error).
bool isWellFormedUtf8(std::string_view text);

} // namespace merivand
