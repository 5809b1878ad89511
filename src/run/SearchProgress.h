#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace merivand {

// How far a search run has come, as a copy taken at one moment.
struct SearchProgress {
    std::int64_t filesSearched = 0; // files whose turn has ended
    std::int64_t filesListed = 0;   // files listed for the run so far
    std::int64_t directories = 0;   // directories walked; 0 when the run walks none
    bool walksDirectories = false;  // the run goes into subdirectories
    std::int64_t hits = 0;          // hits handed to the sink
    std::string file;               // the file being read; empty between files
    std::uint64_t bytesRead = 0;    // bytes of that file read so far
};

// Where a run publishes its progress while it goes: the run writes it,
// any other thread reads it (a window on a timer) without waiting for the
// run.  Each count is exact at the moment it is read; the copy's counts
// may be of moments a little apart.
class RunProgress {
public:
    SearchProgress snapshot() const
    {
        SearchProgress copy;
        copy.filesSearched = filesSearched.load(std::memory_order_relaxed);
        copy.filesListed = filesListed.load(std::memory_order_relaxed);
        copy.directories = directories.load(std::memory_order_relaxed);
        copy.walksDirectories = walksDirectories.load(std::memory_order_relaxed);
        copy.hits = hits.load(std::memory_order_relaxed);
        copy.bytesRead = bytesRead.load(std::memory_order_relaxed);
        std::lock_guard lock(fileMutex_);
        copy.file = file_;
        return copy;
    }

    // The run's side.
    void setFile(std::string_view path)
    {
        std::lock_guard lock(fileMutex_);
        file_.assign(path);
    }

    std::atomic<std::int64_t> filesSearched{0};
    std::atomic<std::int64_t> filesListed{0};
    std::atomic<std::int64_t> directories{0};
    std::atomic<bool> walksDirectories{false};
    std::atomic<std::int64_t> hits{0};
    std::atomic<std::uint64_t> bytesRead{0};

private:
    mutable std::mutex fileMutex_;
    std::string file_;
};

} // namespace merivand
