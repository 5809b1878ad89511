/*
 * Packs one file's sorted trigrams into eight separately readable parts before taking the lock, so
 * the scanning threads wait for each other only while a finished file is appended.
 */
#include "index/LearntFiles.h"

#include "index/PostingCodec.h"

namespace merivand {

void LearntFiles::add(FileRecord record, const std::vector<Trigram>& sorted)
{
    File file{std::move(record), {}, {}};
    file.trigrams.reserve(sorted.size() * 2);
    std::uint32_t last = UINT32_MAX;
    std::size_t chunk = 0; // the chunks up to this one have their start
    for (const Trigram trigram : sorted) {
        // Trigram 0x400005 falls in chunk 2: as the first one it gives chunks 0 to 2 their starts,
        // the first two left empty.
        for (; chunk <= (trigram >> kTrigramChunkBits); ++chunk) {
            file.starts[chunk] = static_cast<std::uint32_t>(file.trigrams.size());
            last = UINT32_MAX;
        }
        appendPosting(file.trigrams, last, trigram);
    }
    for (; chunk <= kTrigramChunks; ++chunk)
        file.starts[chunk] = static_cast<std::uint32_t>(file.trigrams.size());
    const std::lock_guard lock(mutex_);
    files_.push_back(std::move(file));
}

} // namespace merivand
