#pragma once

#include "scan/FileEncoding.h"

#include <optional>
#include <string_view>

namespace merivand {

// UTF-16 without a byte-order mark (what iconv -t UTF-16LE writes), when
// the bytes say so plainly: read as code units of one byte order they are
// text, and ASCII-heavy text, so that NUL is every other byte.  Text here
// is well-formed UTF-16 (surrogates in pairs) with no control character
// but TAB, LF, VT, FF, CR, 0x1A and ESC, and no U+0000: a NUL byte beside
// another that would make one is binary; at least a quarter of the units
// are ASCII (the byte order with more of them wins), and there are two at
// least.  `start` is the file's start (kDetectionBytes) or, with
// `wholeFile`, the whole file: then an odd length, or a surrogate cut off
// at its end, is no UTF-16.  Nothing for bytes without a NUL: UTF-16 text
// of Japanese alone (no ASCII) is not told from other bytes.
std::optional<FileEncoding> plainUtf16Encoding(std::string_view start, bool wholeFile);

} // namespace merivand
