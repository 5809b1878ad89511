#pragma once

#include "index/FileRecord.h"
#include "index/Trigrams.h"
#include "run/RunIndex.h"
#include "scan/FileEncoding.h"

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
    // be had.  With `utf8Forms` (a search that reads each file in its own
    // encoding) a file read through UTF-8 is recorded by the trigrams of
    // its UTF-8 form, its bytes kept until its end (up to kMostConverted).
    static IndexRecording* begin(TreeIndex& index, std::string_view path, int fd, bool utf8Forms);

    // The largest file recorded by its UTF-8 form; a larger one is not
    // recorded.
    static constexpr std::size_t kMostConverted = 16u << 20;

    void add(const char* bytes, std::size_t size) override;
    void end(Ending ending) override;

private:
    bool changedTooLately() const;
    // Whether the bytes are kept for a UTF-8 form, once the start says.
    bool keepsBytes();
    void takeUtf8Form(const Detection& detection);

    TreeIndex* index_ = nullptr;
    FileRecord record_;
    TrigramSet trigrams_;
    std::string start_;
    bool utf8Forms_ = false;
    int keeping_ = -1;   // -1: not known yet; 0, 1: whether the bytes are kept
    std::string bytes_;  // those kept after the start
    bool tooLong_ = false;
};

} // namespace merivand
