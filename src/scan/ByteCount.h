#pragma once

#include "scan/ScanKernel.h"

#include <cstddef>

namespace merivand {

// How many bytes of [begin, end) equal `byte`.
std::size_t countByte(const char* begin, const char* end, char byte, ScanKernel kernel = ScanKernel::Fastest);

} // namespace merivand
