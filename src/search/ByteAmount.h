#pragma once

#include <cstdint>
#include <string>

namespace merivand {

// An amount of bytes as a person reads it: "512 B" below 1 KiB, else one
// decimal of the largest binary unit it reaches ("1.2 GiB"), rounded down so
// that it never claims more than was read.
std::string byteAmountText(std::uint64_t bytes);

} // namespace merivand
