#include "index/LearntFiles.h"

#include "index/PostingCodec.h"

namespace merivand {

void LearntFiles::add(FileRecord record, const std::vector<Trigram>& sorted)
{
    std::string trigrams;
    trigrams.reserve(sorted.size() * 2);
    std::uint32_t last = UINT32_MAX;
    for (const Trigram trigram : sorted)
        appendPosting(trigrams, last, trigram);
    const std::lock_guard lock(mutex_);
    files_.push_back(File{std::move(record), std::move(trigrams)});
}

} // namespace merivand
