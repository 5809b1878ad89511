#pragma once

#include "platform/Seam.h"

#include <cstddef>
#include <cstdint>

namespace merivand {

class HostFile;

// Where the search run takes a searched file's bytes from: the open file
// itself, unless a ScopedSearchSource put a stand-in there (tests put a
// slow or endless device here).  Worker threads read through it.
class SearchSource {
public:
    virtual ~SearchSource() = default;
    // Reads up to `size` bytes of `file` into `into`; 0 at its end.
    virtual std::size_t read(HostFile& file, char* into, std::size_t size) = 0;
    // Whether readAt() reads: a source that gives a file's bytes only in
    // turn has a large file scanned in one piece.
    virtual bool readsAtOffsets() const { return false; }
    // Reads up to `size` bytes of `file` from offset `offset`, on any
    // thread, leaving what read() reads next as it is; 0 at its end.
    virtual std::size_t readAt(const HostFile& file, std::uint64_t offset, char* into, std::size_t size)
    {
        (void)file;
        (void)offset;
        (void)into;
        (void)size;
        return 0;
    }

    // The source in use.
    static SearchSource& current();
};

// Reads from `source` instead of the source in use while it lives; that one
// comes back when it goes.  No run may go on as it comes or goes.
class ScopedSearchSource {
public:
    explicit ScopedSearchSource(SearchSource& source);

private:
    Seam<SearchSource>::Scope scope_;
};

} // namespace merivand
