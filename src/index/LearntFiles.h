#pragma once

#include "index/FileRecord.h"
#include "index/Trigrams.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace merivand {

// The trigrams fall in this many chunks of equal spans (by their high
// bits), whose posting lists are made on threads of their own.
inline constexpr unsigned kTrigramChunkBits = 21;
inline constexpr std::size_t kTrigramChunks = std::size_t{1} << (24 - kTrigramChunkBits);

// The files a run has read for the index, each with its sorted trigrams
// (kept as the differences between them, varints, about two bytes each;
// each chunk's first one whole, where that chunk's part begins): added from
// the scanning threads as each file is done, turned into posting lists
// once the run ends (index/IndexMerge.h).
class LearntFiles {
public:
    struct File {
        FileRecord record;
        std::string trigrams;
        std::array<std::uint32_t, kTrigramChunks + 1> starts{}; // of each chunk's part in `trigrams`
    };

    // Thread-safe.
    void add(FileRecord record, const std::vector<Trigram>& sorted);
    std::vector<File>& files() { return files_; }
    std::size_t size() const { return files_.size(); }
    void clear() { files_.clear(); }

private:
    std::mutex mutex_;
    std::vector<File> files_;
};

} // namespace merivand
