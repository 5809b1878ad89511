/*
 * Gathers the distinct folded trigrams of a text, either from one whole buffer by sorting and
 * dropping repeats, or block by block, where a bitmap rejects repeats and a list records what to
 * sort and what to clear.
 */
#include "index/Trigrams.h"

#include <algorithm>

namespace merivand {

namespace {

constexpr std::size_t kTrigrams = std::size_t{1} << 24;
constexpr std::uint32_t kTrigramMask = kTrigrams - 1;

} // namespace

std::vector<Trigram> trigramsOf(std::string_view bytes)
{
    std::vector<Trigram> trigrams;
    // Written as a sum because size() - 3 would wrap for texts under three bytes.
    for (std::size_t i = 0; i + 3 <= bytes.size(); ++i) {
        const auto at = [&](std::size_t k) { return Trigram{foldedByte(static_cast<unsigned char>(bytes[i + k]))}; };
        trigrams.push_back(at(0) << 16 | at(1) << 8 | at(2));
    }
    std::sort(trigrams.begin(), trigrams.end());
    trigrams.erase(std::unique(trigrams.begin(), trigrams.end()), trigrams.end());
    return trigrams;
}

TrigramSet::TrigramSet() : seen_(new std::uint64_t[kTrigrams / 64]()) {}

void TrigramSet::clear()
{
    // Zeroes just the words that met_ names, not the whole 2 MiB table, so every set bit must have
    // its trigram in met_.
    for (const Trigram trigram : met_)
        seen_[trigram >> 6] = 0;
    met_.clear();
    last_ = 0;
    bytes_ = 0;
}

void TrigramSet::add(const char* bytes, std::size_t size)
{
    std::uint32_t window = last_;
    std::size_t i = 0;
    // The first two bytes of the file make no trigram yet.
    for (; i < size && bytes_ < 2; ++i, ++bytes_)
        window = window << 8 | foldedByte(static_cast<unsigned char>(bytes[i]));
    std::uint64_t* const seen = seen_.get();
    bytes_ += size - i;
    for (; i < size; ++i) {
        // The mask drops the oldest byte: after "abc" (0x616263), "d" gives 0x626364.
        window = (window << 8 | foldedByte(static_cast<unsigned char>(bytes[i]))) & kTrigramMask;
        std::uint64_t& word = seen[window >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (window & 63);
        if ((word & bit) == 0) {
            word |= bit;
            met_.push_back(window);
        }
    }
    last_ = window;
}

// A radix sort, a byte at a time from the lowest: a file's trigrams are
// many, their keys three bytes.
const std::vector<Trigram>& TrigramSet::sorted()
{
    scratch_.resize(met_.size());
    for (unsigned shift = 0; shift < 24; shift += 8) {
        std::size_t counts[257] = {};
        // Counted one slot up, so the sums give each byte's first place: for 1, 1, 2 they make
        // counts[1] 0 and counts[2] 2.
        for (const Trigram trigram : met_)
            ++counts[((trigram >> shift) & 0xFF) + 1];
        for (std::size_t b = 1; b < 257; ++b)
            counts[b] += counts[b - 1];
        // Equal bytes keep their order, which preserves the passes over lower bytes.
        for (const Trigram trigram : met_)
            scratch_[counts[(trigram >> shift) & 0xFF]++] = trigram;
        met_.swap(scratch_);
    }
    return met_;
}

} // namespace merivand
