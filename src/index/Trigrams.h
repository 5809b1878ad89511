#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace merivand {

// Three bytes in a row, the first in the high bits, ASCII letters folded to
// lower case: one index serves searches that fold letter case and those
// that do not (the program folds a-z and A-Z alone, scan/UpperCase.h).
using Trigram = std::uint32_t;

constexpr unsigned char foldedByte(unsigned char byte)
{
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + 0x20) : byte;
}

// The trigrams of `bytes`, sorted, each once.
std::vector<Trigram> trigramsOf(std::string_view bytes);

// The trigrams of one file's bytes, given block by block as they are read
// (a trigram may span two blocks), each kept once.
class TrigramSet {
public:
    TrigramSet();
    // Starts again with no bytes.
    void clear();
    void add(const char* bytes, std::size_t size);
    // The trigrams met since clear(), sorted.
    const std::vector<Trigram>& sorted();
    std::size_t size() const { return met_.size(); }

private:
    std::unique_ptr<std::uint64_t[]> seen_; // one bit for each of the 2^24 trigrams
    std::vector<Trigram> met_;
    std::vector<Trigram> scratch_; // for sorting met_
    std::uint32_t last_ = 0; // the two bytes before the next, folded
    std::size_t bytes_ = 0;
};

} // namespace merivand
