/*
 * Counts the bytes of a range that equal a given one. On x86-64 countByte picks the AVX2 loop when
 * the fastest kernel is asked for and available; otherwise, and for the tail the vector loop
 * leaves, a plain loop counts byte by byte. Both ways give the same number.
 */
#include "scan/ByteCount.h"

#include <cstdint>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace merivand {

namespace {

std::size_t countPortable(const char* begin, const char* end, char byte)
{
    std::size_t count = 0;
    for (const char* p = begin; p < end; ++p)
        count += *p == byte;
    return count;
}

#if defined(__x86_64__)
// 32 bytes at a time: each equal byte subtracts -1 from its lane's 8-bit
// counter; the counters are summed before any of them can pass 255.
__attribute__((target("avx2"))) std::size_t countAvx2(const char* begin, const char* end, char byte)
{
    const __m256i wanted = _mm256_set1_epi8(byte);
    const __m256i zero = _mm256_setzero_si256();
    std::size_t count = 0;
    const char* p = begin;
    while (end - p >= 32) {
        std::size_t rounds = static_cast<std::size_t>(end - p) / 32;
        // 10000 bytes hold 312 chunks: the first pass takes 255 of them (8160 bytes), the second
        // the other 57 (1824), and the last 16 bytes go to countPortable.
        if (rounds > 255)
            rounds = 255;
        __m256i lanes = zero;
        for (std::size_t i = 0; i < rounds; ++i, p += 32) {
            __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            lanes = _mm256_sub_epi8(lanes, _mm256_cmpeq_epi8(chunk, wanted));
        }
        // Differences from zero are the counters themselves, added up in groups of eight into four
        // 64-bit sums.
        __m256i sums = _mm256_sad_epu8(lanes, zero);
        count += static_cast<std::size_t>(_mm256_extract_epi64(sums, 0)) + static_cast<std::size_t>(_mm256_extract_epi64(sums, 1))
            + static_cast<std::size_t>(_mm256_extract_epi64(sums, 2)) + static_cast<std::size_t>(_mm256_extract_epi64(sums, 3));
    }
    return count + countPortable(p, end, byte);
}
#endif

} // namespace

std::size_t countByte(const char* begin, const char* end, char byte, ScanKernel kernel)
{
#if defined(__x86_64__)
    if (kernel == ScanKernel::Fastest && vectorKernelAvailable())
        return countAvx2(begin, end, byte);
#endif
    (void)kernel;
    return countPortable(begin, end, byte);
}

} // namespace merivand
