#include "search/ByteAmount.h"

namespace merivand {

std::string byteAmountText(std::uint64_t bytes)
{
    static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    if (bytes < 1024)
        return std::to_string(bytes) + " B";
    // The unit is 1024^(unit + 1) bytes, at most 2^60: ten times a remainder
    // below it still fits in 64 bits.
    int unit = 0;
    std::uint64_t size = 1024;
    while (bytes / size >= 1024 && unit + 1 < static_cast<int>(std::size(kUnits))) {
        size *= 1024;
        ++unit;
    }
    return std::to_string(bytes / size) + "." + std::to_string(bytes % size * 10 / size) + " " + kUnits[unit];
}

} // namespace merivand
