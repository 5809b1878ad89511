#pragma once

#include <cstdint>

namespace merivand {

class TIniFile;

// [Search] Index and IndexMaxSize: whether searches keep an index of the
// trees they search (index/TreeIndex.h), off by default, and the most
// bytes the index files may take together (a size as MaxFileSize writes
// it, exclude/ByteSize.h; 2 GiB when empty or unreadable: the index is a
// cache, and a value it cannot read never stops a search).
struct IndexSettings {
    bool on = false;
    std::uint64_t maxBytes = 0;
};

IndexSettings readIndexSettings(const TIniFile& settings);

} // namespace merivand
