#pragma once

#include <cstddef>
#include <string_view>

#include <sys/stat.h>

namespace merivand {

struct SearchRequest;

// The bytes of one file as the run reads them, for an index that records
// the file (RunIndex::record).  Used on the thread that scans the file.
class FileRecording {
public:
    virtual ~FileRecording() = default;
    // How the scan of the file ended.
    enum class Ending {
        Whole,  // every byte it had at its open went through add()
        Binary, // its start went through add(), and it was passed over as binary
        Cut,    // anything else: nothing of it is kept
    };

    // The next bytes read of the file, in the file's order.
    virtual void add(const char* bytes, std::size_t size) = 0;
    virtual void end(Ending ending) = 0;
};

// What an index says of one file of a run.
enum class IndexVerdict {
    Read,   // it is opened and scanned as without an index
    NoHit,  // it is not opened: its scan would find nothing
    Binary, // it is not opened: its scan would pass it over as binary
};

// What a run asks of an index of the tree it searches (index/TreeIndex.h):
// which files may hold a hit, so that the others are not opened, and the
// bytes of those it reads, so that the index learns them.  The run's
// result is the same with an index as without one: a file the index rules
// out is one whose scan would have found nothing.
class RunIndex {
public:
    virtual ~RunIndex() = default;
    // On the run's thread, before the first file: the run's request, and
    // the chosen directory's path ending in "/", with which every file's
    // path begins.
    virtual void start(const SearchRequest& request, std::string_view chosenPrefix) = 0;
    // On any thread: what the run does with the file at `path`, whose
    // status (following a link, as the run opens it) is `status`.  A file
    // not opened is counted as searched, as its scan would have ended.
    virtual IndexVerdict verdictOn(std::string_view path, const struct stat& status) const = 0;
    // On the thread that scans it: where the bytes of the file at `path`,
    // open as `fd`, go as they are read; nullptr when the index does not
    // want them.  Valid until its end().
    virtual FileRecording* record(std::string_view path, int fd) = 0;
    // On the run's thread, once the files are done: whether every file of
    // the run had its turn.  Never raises.
    virtual void finish(bool completed) noexcept = 0;
};

} // namespace merivand
