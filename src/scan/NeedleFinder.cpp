#include "scan/NeedleFinder.h"

#include "scan/ByteCount.h"
#include "scan/TextRules.h"
#include "scan/UpperCase.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace merivand {

namespace {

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

template <typename Word>
Word loadWord(const char* at)
{
    Word word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Whether bytes [0, size) of p, each ORed with its byte of `fold`, are those
// of `folded`, for size >= sizeof(Word): a word at a time, the last one
// taken at size - sizeof(Word), overlapping the one before, so that no byte
// past size is read.
template <typename Word>
bool agreeInWords(const char* p, const char* fold, const char* folded, std::size_t size)
{
    const auto differs = [&](std::size_t i) {
        return static_cast<Word>((loadWord<Word>(p + i) | loadWord<Word>(fold + i)) ^ loadWord<Word>(folded + i)) != 0;
    };
    for (std::size_t i = 0; i + sizeof(Word) < size; i += sizeof(Word))
        if (differs(i))
            return false;
    return !differs(size - sizeof(Word));
}

} // namespace

NeedleFinder::NeedleFinder(std::string_view needle, bool caseSensitive, ScanKernel kernel, LineEnds lineEnds)
    : needle_(needle), caseSensitive_(caseSensitive), kernel_(kernel), lineEnds_(lineEnds)
{
    if (!caseSensitive_)
        upperCaseBytes(needle_.data(), needle_.size());
    fold_.assign(needle_.size(), '\0');
    folded_ = needle_;
    for (std::size_t i = 0; i < needle_.size(); ++i)
        if (!caseSensitive_ && isUpperLetter(static_cast<unsigned char>(needle_[i]))) {
            fold_[i] = 0x20;
            folded_[i] = static_cast<char>(needle_[i] | 0x20);
        }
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

// Either case mode the same way, with no call and no branch per byte: in
// case-insensitive mode an upper-cased byte b is N for N in A-Z exactly
// when b | 0x20 is N | 0x20, and for any other N exactly when b is N.
bool NeedleFinder::occursAt(const char* p) const
{
    const char* fold = fold_.data();
    const char* folded = folded_.data();
    const std::size_t size = needle_.size();
    if (size >= 8)
        return agreeInWords<std::uint64_t>(p, fold, folded, size);
    if (size >= 4)
        return agreeInWords<std::uint32_t>(p, fold, folded, size);
    if (size >= 2)
        return agreeInWords<std::uint16_t>(p, fold, folded, size);
    return (p[0] | fold[0]) == folded[0];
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
    const char* stop = static_cast<const char*>(std::memchr(begin, kEndOfFile, static_cast<std::size_t>(end - begin)));
    const char* searchEnd = stop ? stop : end;
    const char* found = nullptr;
    const Probe probe = first_;
    if (probe.fold == 0) {
        // An exact probe byte: the C library's memchr finds it fastest.
        const char* from = begin + probe.at;
        const char* to = searchEnd + probe.at;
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
        for (const char* p = begin; p < searchEnd && found == nullptr; ++p)
            if ((static_cast<unsigned char>(p[probe.at]) | probe.fold) == probe.wanted && occursAt(p))
                found = p;
    }
    if (found == nullptr)
        found = stop;
    const char* counted = found ? found : end;
    lineEnds += countByte(begin, counted, lineEnds_ == LineEnds::Any ? kLineFeed : kCarriageReturn, ScanKernel::Portable);
    if (lineEnds_ == LineEnds::Any)
        for (const char* p = begin; p < counted; ++p)
            lineEnds += *p == kCarriageReturn && p[1] != kLineFeed;
    return found;
}

#if defined(__x86_64__)
namespace {

__attribute__((target("avx2"))) inline __m256i load(const char* at)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

__attribute__((target("avx2"))) inline std::uint64_t bits(__m256i bytes)
{
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes));
}

// 32 bytes as a probe compares them: folded or as they are.
template <bool fold>
__attribute__((target("avx2"))) inline __m256i probed(const char* at, __m256i folding)
{
    return fold ? _mm256_or_si256(load(at), folding) : load(at);
}

// 64 bytes of the scan, as bit masks: bit i stands for the byte at offset i.
struct Stretch {
    std::uint64_t candidates; // both probes agree for an occurrence beginning here
    std::uint64_t lineEnds;   // a line end (see NeedleFinder::find)
    std::uint64_t endOfFile;  // a 0x1A
};

// The first 64-byte stretch from p on in which both probes agree somewhere
// or a 0x1A stands, with its bit masks; the CRs of the stretches passed over
// are added to `lineEnds`.  Returns nullptr with the stretches up to the
// last whole one before `end` passed over.  A function of its own, so that
// everything the loop needs stays in registers.  A probe of a letter in
// case-insensitive mode folds the bytes (b | 0x20) before comparing; the
// variants for the other probes leave the fold out.  With anyLineEnd an LF
// is a line end, and so is a CR that no LF follows (the byte after the
// stretch is read for the last one: 32 bytes from p + 33).
template <bool foldFirst, bool foldSecond, bool anyLineEnd>
__attribute__((target("avx2,popcnt"), noinline)) const char* nextStretch(const char* p, const char* end,
    std::size_t at1, std::uint8_t fold1, std::uint8_t wanted1, std::size_t at2, std::uint8_t fold2, std::uint8_t wanted2,
    Stretch& stretch, std::size_t& lineEnds)
{
    const __m256i f1 = _mm256_set1_epi8(static_cast<char>(fold1));
    const __m256i w1 = _mm256_set1_epi8(static_cast<char>(wanted1));
    const __m256i f2 = _mm256_set1_epi8(static_cast<char>(fold2));
    const __m256i w2 = _mm256_set1_epi8(static_cast<char>(wanted2));
    const __m256i cr = _mm256_set1_epi8(kCarriageReturn);
    const __m256i lf = _mm256_set1_epi8(kLineFeed);
    const __m256i eof = _mm256_set1_epi8(kEndOfFile);
    std::size_t count = 0;
    for (; end - p >= 64; p += 64) {
        const __m256i bytesLow = load(p);
        const __m256i bytesHigh = load(p + 32);
        __m256i low = _mm256_and_si256(_mm256_cmpeq_epi8(probed<foldFirst>(p + at1, f1), w1),
            _mm256_cmpeq_epi8(probed<foldSecond>(p + at2, f2), w2));
        __m256i high = _mm256_and_si256(_mm256_cmpeq_epi8(probed<foldFirst>(p + 32 + at1, f1), w1),
            _mm256_cmpeq_epi8(probed<foldSecond>(p + 32 + at2, f2), w2));
        __m256i eofLow = _mm256_cmpeq_epi8(bytesLow, eof);
        __m256i eofHigh = _mm256_cmpeq_epi8(bytesHigh, eof);
        __m256i endsLow = _mm256_cmpeq_epi8(bytesLow, cr);
        __m256i endsHigh = _mm256_cmpeq_epi8(bytesHigh, cr);
        if constexpr (anyLineEnd) {
            // An LF, or a CR before anything but an LF.
            endsLow = _mm256_or_si256(_mm256_cmpeq_epi8(bytesLow, lf),
                _mm256_andnot_si256(_mm256_cmpeq_epi8(load(p + 1), lf), endsLow));
            endsHigh = _mm256_or_si256(_mm256_cmpeq_epi8(bytesHigh, lf),
                _mm256_andnot_si256(_mm256_cmpeq_epi8(load(p + 33), lf), endsHigh));
        }
        std::uint64_t lineBits = bits(endsLow) | bits(endsHigh) << 32;
        __m256i any = _mm256_or_si256(_mm256_or_si256(low, high), _mm256_or_si256(eofLow, eofHigh));
        if (!_mm256_testz_si256(any, any)) {
            stretch.candidates = bits(low) | bits(high) << 32;
            stretch.lineEnds = lineBits;
            stretch.endOfFile = bits(eofLow) | bits(eofHigh) << 32;
            lineEnds += count;
            return p;
        }
        count += static_cast<std::size_t>(__builtin_popcountll(lineBits));
    }
    lineEnds += count;
    return nullptr;
}

template <bool anyLineEnd>
auto pickStretch(bool foldFirst, bool foldSecond)
{
    return foldFirst ? (foldSecond ? nextStretch<true, true, anyLineEnd> : nextStretch<true, false, anyLineEnd>)
                     : (foldSecond ? nextStretch<false, true, anyLineEnd> : nextStretch<false, false, anyLineEnd>);
}

std::size_t bitsBelow(std::uint64_t bits, unsigned i)
{
    return static_cast<std::size_t>(__builtin_popcountll(i >= 64 ? bits : bits & ((std::uint64_t{1} << i) - 1)));
}

} // namespace

// 64 positions at a time: the two probes filter the candidates, and the CRs
// of the same 64 bytes are counted from their bit mask.  Positions p .. p +
// 63 are all candidates (< end), so every load stays below end - 1 +
// size().
__attribute__((target("avx2,popcnt"))) const char* NeedleFinder::findVector(
    const char* begin, const char* end, std::size_t& lineEnds) const
{
    const char* p = begin;
    Stretch stretch{};
    const auto next = lineEnds_ == LineEnds::Any ? pickStretch<true>(first_.fold != 0, second_.fold != 0)
                                                 : pickStretch<false>(first_.fold != 0, second_.fold != 0);
    while (const char* at = next(p, end, first_.at, first_.fold, first_.wanted, second_.at, second_.fold,
               second_.wanted, stretch, lineEnds)) {
        // Only candidates in front of a 0x1A count.
        const unsigned stop = stretch.endOfFile ? static_cast<unsigned>(__builtin_ctzll(stretch.endOfFile)) : 64;
        for (std::uint64_t candidates = stretch.candidates; candidates != 0; candidates &= candidates - 1) {
            unsigned i = static_cast<unsigned>(__builtin_ctzll(candidates));
            if (i >= stop)
                break;
            if (occursAt(at + i)) {
                lineEnds += bitsBelow(stretch.lineEnds, i);
                return at + i;
            }
        }
        lineEnds += bitsBelow(stretch.lineEnds, stop);
        if (stop < 64)
            return at + stop;
        p = at + 64;
    }
    p += (end - p) / 64 * 64;
    return findPortable(p, end, lineEnds);
}
#else
const char* NeedleFinder::findVector(const char* begin, const char* end, std::size_t& lineEnds) const
{
    return findPortable(begin, end, lineEnds);
}
#endif

} // namespace merivand
