#pragma once

namespace merivand {

// Which code the scan's inner loops run: the fastest the processor offers
// (vector instructions where present), or the plain portable loops, which
// the tests compare against it.
enum class ScanKernel { Fastest, Portable };

// True when ScanKernel::Fastest runs vector code on this processor.
bool vectorKernelAvailable();

} // namespace merivand
