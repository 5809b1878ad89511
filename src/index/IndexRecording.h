#pragma once

#include "index/FileRecord.h"
#include "index/Trigrams.h"
#include "run/RunIndex.h"

#include <string>
#include <string_view>

namespace merivand {

class TreeIndex;

// The bytes of one file on their way into the index: its trigrams, and its
// first bytes, which tell its encoding and whether it looks binary as a
// search's detection tells them (scan/FileEncoding.h).  One for each
// thread that scans files.
class IndexRecording final : public FileRecording {
public:
    // The recording of this thread, started for the file at `path` (below
    // the chosen directory) open as `fd`; nullptr when its status cannot
    // be had.
    static IndexRecording* begin(TreeIndex& index, std::string_view path, int fd);

    void add(const char* bytes, std::size_t size) override;
    void end(Ending ending) override;

private:
    bool changedTooLately() const;

    TreeIndex* index_ = nullptr;
    FileRecord record_;
    TrigramSet trigrams_;
    std::string start_;
};

} // namespace merivand
