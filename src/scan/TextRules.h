#pragma once

#include "platform/ShortString.h"
#include "platform/TextBytes.h"

#include <cstddef>

namespace merivand {

// The limit by which a file's bytes are cut into lines, shared by the text
// channels and the scan, beside the bytes of TextBytes.h: a line keeps its
// first 255 bytes.
constexpr std::size_t kLineMax = ShortString::kMax;

} // namespace merivand
