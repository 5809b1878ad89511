#pragma once

#include <cstddef>

namespace merivand {

class HostFile;

// Where the search run takes a searched file's bytes from: the open file
// itself, unless a stand-in was installed (tests put a slow or endless
// device here).
class SearchSource {
public:
    virtual ~SearchSource() = default;
    // Reads up to `size` bytes of `file` into `into`; 0 at its end.
    virtual std::size_t read(HostFile& file, char* into, std::size_t size) = 0;

    // The source in use: the file itself unless another was installed.
    static SearchSource& current();
    // Installs `source` (not owned); nullptr puts the file itself back.
    static void install(SearchSource* source);
};

} // namespace merivand
