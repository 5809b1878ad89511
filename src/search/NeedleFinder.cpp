#include "search/NeedleFinder.h"

#include "search/ByteCount.h"
#include "search/UpperCase.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace merivand {

namespace {

constexpr char kCarriageReturn = '\x0D';

bool isUpperLetter(unsigned char byte)
{
    return byte >= 'A' && byte <= 'Z';
}

// A rough rank of how often a byte turns up in the files people search:
// English and program text, and Shift JIS Japanese.  Higher is more common.
// Only the order matters: it picks the probe bytes.
std::array<unsigned char, 256> makeCommonness()
{
    std::array<unsigned char, 256> rank{};
    for (int b = 0; b < 256; ++b)
        rank[b] = 20; // control bytes, DEL
    for (int b = 0x21; b < 0x7F; ++b)
        rank[b] = 90; // punctuation
    for (int b = '0'; b <= '9'; ++b)
        rank[b] = 120;
    for (int b = 'A'; b <= 'Z'; ++b)
        rank[b] = 110;
    // Lower-case letters by their frequency in English, most common first.
    const char* byFrequency = "etaoinshrdlcumwfgypbvkjxqz";
    for (int i = 0; byFrequency[i] != '\0'; ++i)
        rank[static_cast<unsigned char>(byFrequency[i])] = static_cast<unsigned char>(230 - 4 * i);
    for (unsigned char b : {'.', ',', '(', ')', '=', ';', '_', '-', '"', '/'})
        rank[b] = 140;
    rank['E'] = rank['T'] = rank['A'] = rank['S'] = 125;
    rank[' '] = 255;
    rank['\t'] = 150;
    rank['\n'] = 150;
    // Shift JIS: trail bytes spread over 0x40-0xFC; lead bytes of kanji
    // (0x88-0x9F, 0xE0-0xEA) are common, those of kana and symbols (0x81-0x83)
    // very common; half-width katakana 0xA1-0xDF rather rare.
    for (int b = 0x80; b < 0x100; ++b)
        rank[b] = 100;
    for (int b = 0xA1; b <= 0xDF; ++b)
        rank[b] = 85;
    for (int b = 0x88; b <= 0x9F; ++b)
        rank[b] = 150;
    for (int b = 0xE0; b <= 0xEA; ++b)
        rank[b] = 130;
    rank[0x81] = 220;
    rank[0x82] = 245;
    rank[0x83] = 215;
    return rank;
}

const std::array<unsigned char, 256> kCommonness = makeCommonness();

// In case-insensitive mode an upper-case letter of the search string stands
// for both of its cases, so it is as common as the two together.
int commonness(unsigned char byte, bool caseSensitive)
{
    if (!caseSensitive && isUpperLetter(byte))
        return kCommonness[byte] + kCommonness[byte | 0x20];
    return kCommonness[byte];
}

} // namespace

NeedleFinder::NeedleFinder(std::string_view needle, bool caseSensitive, ScanKernel kernel)
    : needle_(needle), caseSensitive_(caseSensitive), kernel_(kernel)
{
    // The rarest byte is the first probe; the second is the rarest at
    // another offset, preferring another byte value, so that the pair
    // filters out as much as it can.
    auto rank = [&](std::size_t i) { return commonness(static_cast<unsigned char>(needle_[i]), caseSensitive_); };
    std::size_t first = 0;
    for (std::size_t i = 1; i < needle_.size(); ++i)
        if (rank(i) < rank(first))
            first = i;
    auto key = [&](std::size_t i) { return std::pair(needle_[i] == needle_[first], rank(i)); };
    std::size_t second = first;
    for (std::size_t i = 0; i < needle_.size(); ++i)
        if (i != first && (second == first || key(i) < key(second)))
            second = i;
    auto probe = [&](std::size_t at) {
        unsigned char byte = static_cast<unsigned char>(needle_[at]);
        unsigned char fold = !caseSensitive_ && isUpperLetter(byte) ? 0x20 : 0x00;
        return Probe{at, fold, static_cast<unsigned char>(byte | fold)};
    };
    first_ = probe(first);
    second_ = probe(second);
}

bool NeedleFinder::occursAt(const char* p) const
{
    if (caseSensitive_)
        return std::memcmp(p, needle_.data(), needle_.size()) == 0;
    for (std::size_t i = 0; i < needle_.size(); ++i)
        if (upperByte(static_cast<unsigned char>(p[i])) != static_cast<unsigned char>(needle_[i]))
            return false;
    return true;
}

const char* NeedleFinder::find(const char* begin, const char* end, std::size_t& lineEnds) const
{
    if (begin >= end)
        return nullptr;
    if (kernel_ == ScanKernel::Fastest && vectorKernelAvailable())
        return findVector(begin, end, lineEnds);
    return findPortable(begin, end, lineEnds);
}

const char* NeedleFinder::findPortable(const char* begin, const char* end, std::size_t& lineEnds) const
{
    const char* found = nullptr;
    const Probe probe = first_;
    if (probe.fold == 0) {
        // An exact probe byte: the C library's memchr finds it fastest.
        const char* from = begin + probe.at;
        const char* to = end + probe.at;
        while (from < to && found == nullptr) {
            const void* hit = std::memchr(from, static_cast<char>(probe.wanted), static_cast<std::size_t>(to - from));
            if (hit == nullptr)
                break;
            const char* p = static_cast<const char*>(hit) - probe.at;
            if (occursAt(p))
                found = p;
            from = static_cast<const char*>(hit) + 1;
        }
    } else {
        for (const char* p = begin; p < end && found == nullptr; ++p)
            if ((static_cast<unsigned char>(p[probe.at]) | probe.fold) == probe.wanted && occursAt(p))
                found = p;
    }
    lineEnds += countByte(begin, found ? found : end, kCarriageReturn, ScanKernel::Portable);
    return found;
}

#if defined(__x86_64__)
namespace {

struct VectorProbe {
    __m256i fold;
    __m256i wanted;
};

// Byte i all ones when the probe agrees at position p + i.
__attribute__((target("avx2"))) inline __m256i agrees(const char* p, std::size_t at, const VectorProbe& probe)
{
    __m256i chunk = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at));
    return _mm256_cmpeq_epi8(_mm256_or_si256(chunk, probe.fold), probe.wanted);
}

__attribute__((target("avx2"))) inline std::uint32_t bitsOf(__m256i bytes)
{
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes));
}

} // namespace

// 64 positions at a time: the two probes filter the candidates, and the CRs
// of the same 64 bytes are counted from their bit mask.  At an occurrence
// only the CRs in front of it are counted.
__attribute__((target("avx2,popcnt,bmi"))) const char* NeedleFinder::findVector(
    const char* begin, const char* end, std::size_t& lineEnds) const
{
    const VectorProbe one{_mm256_set1_epi8(static_cast<char>(first_.fold)), _mm256_set1_epi8(static_cast<char>(first_.wanted))};
    const VectorProbe two{_mm256_set1_epi8(static_cast<char>(second_.fold)), _mm256_set1_epi8(static_cast<char>(second_.wanted))};
    const __m256i cr = _mm256_set1_epi8(kCarriageReturn);
    const std::size_t at1 = first_.at;
    const std::size_t at2 = second_.at;
    std::size_t count = 0;
    const char* p = begin;
    // Positions p .. p + 63 are all candidates (< end), so every load stays
    // below end - 1 + size().
    for (; end - p >= 64; p += 64) {
        __m256i low = _mm256_and_si256(agrees(p, at1, one), agrees(p, at2, two));
        __m256i high = _mm256_and_si256(agrees(p + 32, at1, one), agrees(p + 32, at2, two));
        std::uint64_t crs = bitsOf(_mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), cr))
            | static_cast<std::uint64_t>(bitsOf(_mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)), cr))) << 32;
        __m256i any = _mm256_or_si256(low, high);
        if (!_mm256_testz_si256(any, any)) {
            std::uint64_t bits = bitsOf(low) | static_cast<std::uint64_t>(bitsOf(high)) << 32;
            for (; bits != 0; bits &= bits - 1) {
                unsigned i = static_cast<unsigned>(__builtin_ctzll(bits));
                if (occursAt(p + i)) {
                    lineEnds += count + static_cast<std::size_t>(__builtin_popcountll(crs & ((std::uint64_t{1} << i) - 1)));
                    return p + i;
                }
            }
        }
        count += static_cast<std::size_t>(__builtin_popcountll(crs));
    }
    lineEnds += count;
    return findPortable(p, end, lineEnds);
}
#else
const char* NeedleFinder::findVector(const char* begin, const char* end, std::size_t& lineEnds) const
{
    return findPortable(begin, end, lineEnds);
}
#endif

} // namespace merivand
