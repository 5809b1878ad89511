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
    // The next bytes read of the file, in the file's order.
    virtual void add(const char* bytes, std::size_t size) = 0;
    // The file's scan has ended: `whole` when every byte it had at its open
    // went through add(); otherwise nothing of it is kept.
    virtual void end(bool whole) = 0;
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
    // On any thread: whether the file at `path`, whose status (following a
    // link, as the run opens it) is `status`, may hold a hit.  False: the
    // file is counted as searched, without a hit, and not opened.
    virtual bool mayHold(std::string_view path, const struct stat& status) const = 0;
    // On the thread that scans it: where the bytes of the file at `path`,
    // open as `fd`, go as they are read; nullptr when the index does not
    // want them.  Valid until its end().
    virtual FileRecording* record(std::string_view path, int fd) = 0;
    // On the run's thread, once the files are done: whether every file of
    // the run had its turn.  Never raises.
    virtual void finish(bool completed) noexcept = 0;
};

} // namespace merivand
