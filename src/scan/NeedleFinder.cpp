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
    std::uint64_t endOfFile;  // a 0x1A
    std::uint64_t lineEnds;   // a line end (see NeedleFinder::find); kept by nextCountedStretch only
};

// The probes' bytes and folds, and 0x1A, in every lane.
struct ProbeLanes {
    __m256i fold1, wanted1, fold2, wanted2, endOfFile;
};

__attribute__((target("avx2"))) inline ProbeLanes probeLanes(
    std::uint8_t fold1, std::uint8_t wanted1, std::uint8_t fold2, std::uint8_t wanted2)
{
    return {_mm256_set1_epi8(static_cast<char>(fold1)), _mm256_set1_epi8(static_cast<char>(wanted1)),
        _mm256_set1_epi8(static_cast<char>(fold2)), _mm256_set1_epi8(static_cast<char>(wanted2)),
        _mm256_set1_epi8(kEndOfFile)};
}

// Whether both probes agree somewhere in the 64 bytes at p or a 0x1A stands
// there; if so, their bit masks go to `stretch`.  A probe of a letter in
// case-insensitive mode folds the bytes (b | 0x20) before comparing; the
// variants for the other probes leave the fold out.
template <bool foldFirst, bool foldSecond>
__attribute__((target("avx2"), always_inline)) inline bool stopsIn(
    const char* p, std::size_t at1, std::size_t at2, const ProbeLanes& lanes, Stretch& stretch)
{
    __m256i low = _mm256_and_si256(_mm256_cmpeq_epi8(probed<foldFirst>(p + at1, lanes.fold1), lanes.wanted1),
        _mm256_cmpeq_epi8(probed<foldSecond>(p + at2, lanes.fold2), lanes.wanted2));
    __m256i high = _mm256_and_si256(_mm256_cmpeq_epi8(probed<foldFirst>(p + 32 + at1, lanes.fold1), lanes.wanted1),
        _mm256_cmpeq_epi8(probed<foldSecond>(p + 32 + at2, lanes.fold2), lanes.wanted2));
    __m256i eofLow = _mm256_cmpeq_epi8(load(p), lanes.endOfFile);
    __m256i eofHigh = _mm256_cmpeq_epi8(load(p + 32), lanes.endOfFile);
    __m256i any = _mm256_or_si256(_mm256_or_si256(low, high), _mm256_or_si256(eofLow, eofHigh));
    if (_mm256_testz_si256(any, any))
        return false;
    stretch.candidates = bits(low) | bits(high) << 32;
    stretch.endOfFile = bits(eofLow) | bits(eofHigh) << 32;
    return true;
}

// The first 64-byte stretch from p on in which both probes agree somewhere
// or a 0x1A stands, with its bit masks.  Returns nullptr with the stretches
// up to the last whole one before `end` passed over.  A function of its
// own, so that everything the loop needs stays in registers.  The line ends
// are not looked at here: they are counted only up to where the search
// stops (see lineEndsOfStretches).
template <bool foldFirst, bool foldSecond>
__attribute__((target("avx2"), noinline)) const char* nextStretch(const char* p, const char* end, std::size_t at1,
    std::uint8_t fold1, std::uint8_t wanted1, std::size_t at2, std::uint8_t fold2, std::uint8_t wanted2,
    Stretch& stretch)
{
    const ProbeLanes lanes = probeLanes(fold1, wanted1, fold2, wanted2);
    if (end - p < 64)
        return nullptr;
    for (const char* last = end - 64; p <= last; p += 64)
        if (stopsIn<foldFirst, foldSecond>(p, at1, at2, lanes, stretch))
            return p;
    return nullptr;
}

auto pickStretch(bool foldFirst, bool foldSecond)
{
    return foldFirst ? (foldSecond ? nextStretch<true, true> : nextStretch<true, false>)
                     : (foldSecond ? nextStretch<false, true> : nextStretch<false, false>);
}

// The line ends among 32 bytes at `at` as 0xFF lanes: a CR, or with
// anyLineEnd an LF and a CR before anything but an LF (the byte at at + 32
// is read).
template <bool anyLineEnd>
__attribute__((target("avx2"))) inline __m256i lineEndLanes(const char* at)
{
    const __m256i cr = _mm256_set1_epi8(kCarriageReturn);
    const __m256i bytes = load(at);
    const __m256i ends = _mm256_cmpeq_epi8(bytes, cr);
    if constexpr (!anyLineEnd)
        return ends;
    const __m256i lf = _mm256_set1_epi8(kLineFeed);
    return _mm256_or_si256(
        _mm256_cmpeq_epi8(bytes, lf), _mm256_andnot_si256(_mm256_cmpeq_epi8(load(at + 1), lf), ends));
}

// The line ends of the 64 bytes at `at` as a bit mask.
template <bool anyLineEnd>
__attribute__((target("avx2"), always_inline)) inline std::uint64_t lineEndBits(const char* at)
{
    return bits(lineEndLanes<anyLineEnd>(at)) | bits(lineEndLanes<anyLineEnd>(at + 32)) << 32;
}

// nextStretch, counting the line ends on the same pass: those of the
// stretches passed over are added to `lineEnds`, those of the stretch
// returned go to stretch.lineEnds.  The cheaper way for the first few
// stretches after a hit of a common string, which is met again soon.
template <bool foldFirst, bool foldSecond, bool anyLineEnd>
__attribute__((target("avx2,popcnt"), noinline)) const char* nextCountedStretch(const char* p, const char* end,
    std::size_t at1, std::uint8_t fold1, std::uint8_t wanted1, std::size_t at2, std::uint8_t fold2,
    std::uint8_t wanted2, Stretch& stretch, std::size_t& lineEnds)
{
    const ProbeLanes lanes = probeLanes(fold1, wanted1, fold2, wanted2);
    std::size_t count = 0;
    for (; end - p >= 64; p += 64) {
        const std::uint64_t ends = lineEndBits<anyLineEnd>(p);
        if (stopsIn<foldFirst, foldSecond>(p, at1, at2, lanes, stretch)) {
            stretch.lineEnds = ends;
            lineEnds += count;
            return p;
        }
        count += static_cast<std::size_t>(__builtin_popcountll(ends));
    }
    lineEnds += count;
    return nullptr;
}

using CountedStretchFinder = decltype(&nextCountedStretch<false, false, false>);

// nextCountedStretch for the line ends and the probes' folds, by a table:
// it is picked on every call of find().
CountedStretchFinder pickCountedStretch(bool anyLineEnd, bool foldFirst, bool foldSecond)
{
    static constexpr CountedStretchFinder kFinders[8] = {nextCountedStretch<false, false, false>,
        nextCountedStretch<false, true, false>, nextCountedStretch<true, false, false>,
        nextCountedStretch<true, true, false>, nextCountedStretch<false, false, true>,
        nextCountedStretch<false, true, true>, nextCountedStretch<true, false, true>,
        nextCountedStretch<true, true, true>};
    return kFinders[(anyLineEnd ? 4 : 0) + (foldFirst ? 2 : 0) + (foldSecond ? 1 : 0)];
}

// The line ends in the whole stretches [from, to): each line end subtracts
// -1 from its lane's 8-bit counter, four halves a round of two stretches,
// and the counters are summed before any of them can pass 255.
template <bool anyLineEnd>
__attribute__((target("avx2,popcnt"))) std::size_t lineEndsOfStretches(const char* from, const char* to)
{
    std::size_t count = 0;
    // A few stretches, as between the hits of a common string: their bit
    // masks cost less than setting up and summing the counters.
    if (to - from < 8 * 64) {
        for (; from < to; from += 64)
            count += static_cast<std::size_t>(__builtin_popcountll(lineEndBits<anyLineEnd>(from)));
        return count;
    }
    const __m256i zero = _mm256_setzero_si256();
    if ((to - from) % 128 != 0) {
        count += static_cast<std::size_t>(__builtin_popcountll(lineEndBits<anyLineEnd>(from)));
        from += 64;
    }
    while (from < to) {
        const char* roundsEnd = to - from > 63 * 128 ? from + 63 * 128 : to;
        __m256i lanes = zero;
        for (; from < roundsEnd; from += 128) {
            const __m256i first = _mm256_add_epi8(lineEndLanes<anyLineEnd>(from), lineEndLanes<anyLineEnd>(from + 32));
            const __m256i second
                = _mm256_add_epi8(lineEndLanes<anyLineEnd>(from + 64), lineEndLanes<anyLineEnd>(from + 96));
            lanes = _mm256_sub_epi8(lanes, _mm256_add_epi8(first, second));
        }
        const __m256i sums = _mm256_sad_epu8(lanes, zero);
        count += static_cast<std::size_t>(_mm256_extract_epi64(sums, 0) + _mm256_extract_epi64(sums, 1)
            + _mm256_extract_epi64(sums, 2) + _mm256_extract_epi64(sums, 3));
    }
    return count;
}

std::size_t bitsBelow(std::uint64_t bits, unsigned i)
{
    return static_cast<std::size_t>(__builtin_popcountll(i >= 64 ? bits : bits & ((std::uint64_t{1} << i) - 1)));
}

// The line ends in [from, at + i), `at` a whole stretch from `from` on.
template <bool anyLineEnd>
__attribute__((target("avx2,popcnt"), always_inline)) inline std::size_t lineEndsBefore(const char* from, const char* at, unsigned i)
{
    return lineEndsOfStretches<anyLineEnd>(from, at) + (i == 0 ? 0 : bitsBelow(lineEndBits<anyLineEnd>(at), i));
}

// Where in the stretch at `at` the search stops: at the first candidate in
// front of a 0x1A that is an occurrence, else at the 0x1A, else at 64.
template <typename Occurs>
unsigned stopIn(const Stretch& stretch, const char* at, const Occurs& occurs)
{
    const unsigned stop = stretch.endOfFile ? static_cast<unsigned>(__builtin_ctzll(stretch.endOfFile)) : 64;
    for (std::uint64_t candidates = stretch.candidates; candidates != 0; candidates &= candidates - 1) {
        unsigned i = static_cast<unsigned>(__builtin_ctzll(candidates));
        if (i >= stop)
            break;
        if (occurs(at + i))
            return i;
    }
    return stop;
}

// Stretches counted on the search's own pass before the search goes on alone.
constexpr std::ptrdiff_t kCountedStretches = 16;

} // namespace

// 64 positions at a time: the two probes filter the candidates.  For the
// first few stretches the line ends are counted on the same pass (a common
// search string is met again soon); past them findAlone() goes on.
// Positions p .. p + 63 are all candidates (< end), so every load stays
// below end - 1 + size().
__attribute__((target("avx2,popcnt"))) const char* NeedleFinder::findVector(
    const char* begin, const char* end, std::size_t& lineEnds) const
{
    const auto occurs = [this](const char* p) { return occursAt(p); };
    Stretch stretch; // filled in before it is read
    const char* p = begin;
    const char* near = end - begin > kCountedStretches * 64 ? begin + kCountedStretches * 64 : end;
    const auto counted = pickCountedStretch(lineEnds_ == LineEnds::Any, first_.fold != 0, second_.fold != 0);
    while (const char* at = counted(p, near, first_.at, first_.fold, first_.wanted, second_.at, second_.fold,
               second_.wanted, stretch, lineEnds)) {
        const unsigned i = stopIn(stretch, at, occurs);
        lineEnds += bitsBelow(stretch.lineEnds, i);
        if (i < 64)
            return at + i;
        p = at + 64;
    }
    p += (near - p) / 64 * 64;
    return findAlone(p, end, lineEnds);
}

// The search runs alone and the line ends are counted once, from `begin` up
// to the place where it stops, so that a rare search string costs a single
// count of the bytes passed over.
__attribute__((target("avx2,popcnt"), noinline)) const char* NeedleFinder::findAlone(
    const char* begin, const char* end, std::size_t& lineEnds) const
{
    const bool any = lineEnds_ == LineEnds::Any;
    const auto countTo = [&](const char* at, unsigned i) __attribute__((target("avx2,popcnt"))) {
        lineEnds += any ? lineEndsBefore<true>(begin, at, i) : lineEndsBefore<false>(begin, at, i);
    };
    const auto occurs = [this](const char* p) { return occursAt(p); };
    Stretch stretch{};
    const char* p = begin;
    const auto next = pickStretch(first_.fold != 0, second_.fold != 0);
    while (const char* at = next(p, end, first_.at, first_.fold, first_.wanted, second_.at, second_.fold,
               second_.wanted, stretch)) {
        const unsigned i = stopIn(stretch, at, occurs);
        if (i < 64) {
            countTo(at, i);
            return at + i;
        }
        p = at + 64;
    }
    p += (end - p) / 64 * 64;
    countTo(p, 0);
    return findPortable(p, end, lineEnds);
}
#else
const char* NeedleFinder::findVector(const char* begin, const char* end, std::size_t& lineEnds) const
{
    return findPortable(begin, end, lineEnds);
}

const char* NeedleFinder::findAlone(const char* begin, const char* end, std::size_t& lineEnds) const
{
    return findPortable(begin, end, lineEnds);
}
#endif

} // namespace merivand
