#pragma once

#include "platform/Seam.h"

#include <cstddef>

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
