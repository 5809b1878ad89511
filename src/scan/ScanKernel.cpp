/*
 * Tests the processor for AVX2 once and reuses the answer; off x86-64 it is false.
 */
#include "scan/ScanKernel.h"

namespace merivand {

bool vectorKernelAvailable()
{
#if defined(__x86_64__)
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
#else
    return false;
#endif
}

} // namespace merivand
