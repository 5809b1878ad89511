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
    for (const Trigram trigram : met_)
        seen_[trigram >> 6] = 0;
    met_.clear();
    last_ = 0;
    bytes_ = 0;
}

void TrigramSet::add(const char* bytes, std::size_t size)
{
    std::uint32_t window = last_;
    std::size_t before = bytes_;
    for (std::size_t i = 0; i < size; ++i, ++before) {
        window = (window << 8 | foldedByte(static_cast<unsigned char>(bytes[i]))) & kTrigramMask;
        if (before < 2)
            continue;
        std::uint64_t& word = seen_[window >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (window & 63);
        if ((word & bit) == 0) {
            word |= bit;
            met_.push_back(window);
        }
    }
    last_ = window;
    bytes_ = before;
}

const std::vector<Trigram>& TrigramSet::sorted()
{
    std::sort(met_.begin(), met_.end());
    return met_;
}

} // namespace merivand
