#pragma once

#include "scan/LineMatcher.h"

#include <string_view>

namespace merivand {

// The part of a hit line that a hit hands on, at most 255 bytes: the
// line's first 255 bytes when its first match ends within them, else a
// piece from near the match's start, its ends moved inwards onto character
// boundaries of the code page (UTF-8 when `utf8`, else Shift JIS).
std::string_view hitPiece(std::string_view line, MatchSpan first, bool utf8);

} // namespace merivand
