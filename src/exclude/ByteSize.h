#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace merivand {

// A size in bytes as written for MaxFileSize: decimal digits, then
// optionally K, M or G (either letter case) for 1,024, 1,048,576 or
// 1,073,741,824 bytes each; white space around it is allowed.  Nothing for
// any other text, or a size beyond 64 bits.
std::optional<std::uint64_t> parseByteSize(std::string_view text);

} // namespace merivand
