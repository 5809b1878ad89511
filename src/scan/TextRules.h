#pragma once

#include "platform/ShortString.h"

#include <cstddef>

namespace merivand {

// The bytes and limits by which a file's bytes are cut into lines, shared by
// the text channels and the scan: a line ends at CR, and an LF right after
// that CR belongs to the line end; a line keeps its first 255 bytes; 0x1A
// ends the file.
constexpr char kCarriageReturn = '\x0D';
constexpr char kLineFeed = '\x0A';
constexpr char kEndOfFile = '\x1A';
constexpr std::size_t kLineMax = ShortString::kMax;

} // namespace merivand
