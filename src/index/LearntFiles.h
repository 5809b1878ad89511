#pragma once

#include "index/FileRecord.h"
#include "index/Trigrams.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace merivand {

// The files a run has read for the index, each with its sorted trigrams
// (kept as the differences between them, varints, about two bytes each):
// added from the scanning threads as each file is done, turned into
// posting lists once the run ends (index/IndexMerge.h).
class LearntFiles {
public:
    struct File {
        FileRecord record;
        std::string trigrams;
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
