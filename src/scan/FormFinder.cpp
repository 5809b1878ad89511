#include "scan/FormFinder.h"

#include "scan/TextRules.h"

#include <algorithm>
#include <bit>
#include <map>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace merivand {

namespace {

char lowerAscii(char byte)
{
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte | 0x20) : byte;
}

// Runs alike share a bucket best: of one size, with the same first two
// bytes but for the case of ASCII letters (t and T differ in their high
// four bits alone).
std::string groupOf(const std::string& run)
{
    std::string key(1, static_cast<char>(run.size()));
    for (std::size_t i = 0; i < std::min<std::size_t>(2, run.size()); ++i)
        key += lowerAscii(run[i]);
    return key;
}

constexpr std::uint8_t low(char byte)
{
    return static_cast<std::uint8_t>(byte) & 0x0F;
}

constexpr std::uint8_t high(char byte)
{
    return static_cast<std::uint8_t>(byte) >> 4;
}

} // namespace

FormFinder::FormFinder(const std::vector<std::string>& forms, ScanKernel kernel, NeedleFinder::LineEnds lineEnds)
    : kernel_(kernel), lineEnds_(lineEnds)
{
    std::map<std::string, std::vector<std::string>> groups;
    for (const std::string& run : forms) {
        width_ = std::max(width_, run.size());
        std::vector<std::string>& group = groups[groupOf(run)];
        if (std::find(group.begin(), group.end(), run) == group.end())
            group.push_back(run);
    }
    // Two bytes tell most places apart at less cost than three, unless a run
    // begins with a character of three bytes (UTF-8 kana and kanji, whose
    // first two bytes many characters share).
    vectorWidth_ = std::min<std::size_t>(width_, 2);
    for (const std::string& run : forms)
        if (run.size() == 3 && static_cast<unsigned char>(run[0]) >= 0xE0)
            vectorWidth_ = 3;
    std::size_t index = 0;
    for (const auto& [key, runs] : groups) {
        const std::size_t bucket = index++ * buckets_.size() / groups.size();
        const auto bit = static_cast<std::uint8_t>(1u << bucket);
        for (const std::string& run : runs) {
            buckets_[bucket].push_back(run);
            for (std::size_t j = 0; j < width_; ++j) {
                if (j >= run.size()) { // any byte there
                    for (std::size_t n = 0; n < 16; ++n) {
                        low_[j][n] |= bit;
                        high_[j][n] |= bit;
                    }
                    continue;
                }
                low_[j][low(run[j])] |= bit;
                high_[j][high(run[j])] |= bit;
            }
        }
    }
}

// The buckets whose tables pass the bytes at p (those before `readable`).
std::uint8_t FormFinder::bucketsAt(const char* p, const char* readable) const
{
    std::uint8_t buckets = 0xFF;
    for (std::size_t j = 0; j < width_ && p + j < readable; ++j)
        buckets &= low_[j][low(p[j])] & high_[j][high(p[j])];
    return buckets;
}

// Whether a run of one of `buckets` stands at p, as far as it is readable.
bool FormFinder::runAt(const char* p, const char* readable, std::uint8_t buckets) const
{
    for (; buckets != 0; buckets &= static_cast<std::uint8_t>(buckets - 1)) {
        for (const std::string& run : buckets_[static_cast<std::size_t>(std::countr_zero(buckets))]) {
            std::size_t j = 0;
            while (j < run.size() && p + j < readable && p[j] == run[j])
                ++j;
            if (j == run.size() || p + j >= readable)
                return true;
        }
    }
    return false;
}

bool FormFinder::startsAt(std::string_view bytes, std::size_t at) const
{
    const char* p = bytes.data() + at;
    const char* readable = bytes.data() + bytes.size();
    const std::uint8_t buckets = bucketsAt(p, readable);
    return buckets != 0 && runAt(p, readable, buckets);
}

const char* FormFinder::find(const char* begin, const char* end, const char* readable, std::size_t& lineEnds) const
{
    if (begin >= end)
        return nullptr;
    if (kernel_ == ScanKernel::Fastest && vectorKernelAvailable())
        return findVector(begin, end, readable, lineEnds);
    return findPortable(begin, end, readable, lineEnds);
}

const char* FormFinder::findPortable(const char* begin, const char* end, const char* readable, std::size_t& lineEnds) const
{
    const bool any = lineEnds_ == NeedleFinder::LineEnds::Any;
    for (const char* q = begin; q < end; ++q) {
        if (*q == kEndOfFile)
            return q;
        const std::uint8_t buckets = bucketsAt(q, readable);
        if (buckets != 0 && runAt(q, readable, buckets))
            return q;
        if (any)
            lineEnds += *q == kLineFeed || (*q == kCarriageReturn && q[1] != kLineFeed);
        else
            lineEnds += *q == kCarriageReturn;
    }
    return nullptr;
}

#if defined(__x86_64__)
namespace {

// 64 places of the scan, as bit masks: bit i stands for the place at i.
struct Stretch {
    std::uint64_t candidates; // some bucket passes the bytes there
    std::uint64_t lineEnds;
    std::uint64_t endOfFile;
};

__attribute__((target("avx2"))) inline __m256i load(const char* at)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

__attribute__((target("avx2"))) inline __m256i tableOf(const FormFinder::Table& table)
{
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())));
}

__attribute__((target("avx2"))) inline std::uint64_t bits(__m256i low, __m256i high)
{
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(low))
        | static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32;
}

// The buckets that pass 32 bytes at their place j: by the low and the high
// four bits of each byte, looked up 32 at a time.
__attribute__((target("avx2"))) inline __m256i passing(__m256i bytes, __m256i low, __m256i high)
{
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    return _mm256_and_si256(_mm256_shuffle_epi8(low, _mm256_and_si256(bytes, nibble)),
        _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble)));
}

// The buckets that pass every compared byte of the 32 places from p.
template <std::size_t width>
__attribute__((target("avx2"))) inline __m256i bucketsOf(const char* p, const __m256i* low, const __m256i* high)
{
    __m256i buckets = passing(load(p), low[0], high[0]);
    for (std::size_t j = 1; j < width; ++j)
        buckets = _mm256_and_si256(buckets, passing(load(p + j), low[j], high[j]));
    return buckets;
}

// The line ends among the 32 bytes from p (see NeedleFinder::find).
template <bool anyLineEnd>
__attribute__((target("avx2"))) inline __m256i lineEndsOf(const char* p, __m256i bytes)
{
    const __m256i ends = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(kCarriageReturn));
    if constexpr (!anyLineEnd)
        return ends;
    const __m256i lf = _mm256_set1_epi8(kLineFeed);
    return _mm256_or_si256(_mm256_cmpeq_epi8(bytes, lf), _mm256_andnot_si256(_mm256_cmpeq_epi8(load(p + 1), lf), ends));
}

// The first 64-byte stretch from p on, wholly before `last`, with a
// candidate or a 0x1A, its masks in `stretch`; the line ends of the
// stretches passed over added to `lineEnds`.  nullptr when there is none.
// With anyLineEnd the byte after each stretch is read (p + 64 <= last).
template <std::size_t width, bool anyLineEnd>
__attribute__((target("avx2,popcnt"), noinline)) const char* nextStretch(const char* p, const char* last,
    const FormFinder::Table* lows, const FormFinder::Table* highs, Stretch& stretch, std::size_t& lineEnds)
{
    __m256i low[width];
    __m256i high[width];
    for (std::size_t j = 0; j < width; ++j) {
        low[j] = tableOf(lows[j]);
        high[j] = tableOf(highs[j]);
    }
    const __m256i zero = _mm256_setzero_si256();
    const __m256i eof = _mm256_set1_epi8(kEndOfFile);
    std::size_t count = 0;
    for (; last - p >= 64; p += 64) {
        const __m256i bytesLow = load(p);
        const __m256i bytesHigh = load(p + 32);
        const __m256i bucketsLow = bucketsOf<width>(p, low, high);
        const __m256i bucketsHigh = bucketsOf<width>(p + 32, low, high);
        const __m256i eofLow = _mm256_cmpeq_epi8(bytesLow, eof);
        const __m256i eofHigh = _mm256_cmpeq_epi8(bytesHigh, eof);
        const std::uint64_t lineBits =
            bits(lineEndsOf<anyLineEnd>(p, bytesLow), lineEndsOf<anyLineEnd>(p + 32, bytesHigh));
        const __m256i any = _mm256_or_si256(_mm256_or_si256(bucketsLow, bucketsHigh), _mm256_or_si256(eofLow, eofHigh));
        if (!_mm256_testz_si256(any, any)) {
            const std::uint64_t none = bits(_mm256_cmpeq_epi8(bucketsLow, zero), _mm256_cmpeq_epi8(bucketsHigh, zero));
            stretch = {~none, lineBits, bits(eofLow, eofHigh)};
            lineEnds += count;
            return p;
        }
        count += static_cast<std::size_t>(std::popcount(lineBits));
    }
    lineEnds += count;
    return nullptr;
}

template <bool anyLineEnd>
auto pickStretch(std::size_t width)
{
    return width == 1 ? nextStretch<1, anyLineEnd> : width == 2 ? nextStretch<2, anyLineEnd> : nextStretch<3, anyLineEnd>;
}

std::size_t bitsBelow(std::uint64_t bits, unsigned i)
{
    return static_cast<std::size_t>(std::popcount(i >= 64 ? bits : bits & ((std::uint64_t{1} << i) - 1)));
}

} // namespace

// 64 places at a time where all of their compared bytes are readable (and
// before end); the rest place by place.
__attribute__((target("avx2,popcnt"))) const char* FormFinder::findVector(
    const char* begin, const char* end, const char* readable, std::size_t& lineEnds) const
{
    const auto next = lineEnds_ == NeedleFinder::LineEnds::Any ? pickStretch<true>(vectorWidth_) : pickStretch<false>(vectorWidth_);
    const std::ptrdiff_t room = readable - begin - static_cast<std::ptrdiff_t>(width_ - 1);
    const char* last = begin + std::clamp<std::ptrdiff_t>(room, 0, end - begin);
    const char* p = begin;
    Stretch stretch{};
    while (last - p >= 64) {
        const char* at = next(p, last, low_.data(), high_.data(), stretch, lineEnds);
        if (at == nullptr) {
            p += (last - p) / 64 * 64;
            break;
        }
        const unsigned stop = stretch.endOfFile ? static_cast<unsigned>(std::countr_zero(stretch.endOfFile)) : 64;
        for (std::uint64_t candidates = stretch.candidates; candidates != 0; candidates &= candidates - 1) {
            const auto i = static_cast<unsigned>(std::countr_zero(candidates));
            if (i >= stop)
                break;
            if (runAt(at + i, readable, bucketsAt(at + i, readable))) {
                lineEnds += bitsBelow(stretch.lineEnds, i);
                return at + i;
            }
        }
        lineEnds += bitsBelow(stretch.lineEnds, stop);
        if (stop < 64)
            return at + stop;
        p = at + 64;
    }
    return findPortable(p, end, readable, lineEnds);
}
#else
const char* FormFinder::findVector(const char* begin, const char* end, const char* readable, std::size_t& lineEnds) const
{
    return findPortable(begin, end, readable, lineEnds);
}
#endif

} // namespace merivand
