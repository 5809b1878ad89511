#pragma once

#include "platform/ShortString.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace merivand {

// Names gathered one by one and handed back in nameLess's order: a file
// list's names, many thousands of them in a large directory.  Each name's
// bytes are kept once, side by side; the sort moves small entries that
// carry the name's first sixteen bytes folded (most names whole), and each
// name becomes a text only once, in its place in the order.
class SortedNames {
public:
    // Room for `names` names of `bytes` bytes in all, ahead of adding them.
    void reserve(std::size_t names, std::size_t bytes);
    // Adds `name` (at most ShortString::kMax bytes) `copies` times.
    void add(std::string_view name, int copies = 1);
    // The names added, sorted ignoring ASCII case with ties by bytes; the
    // gathering is empty again afterwards.
    std::vector<ShortString> take();

private:
    struct Entry {
        std::uint64_t head[2];  // the name's first sixteen bytes folded, as numbers ordering as they do
        std::uint64_t at : 56;  // where its bytes start in bytes_
        std::uint64_t size : 8; // how many there are
    };
    bool less(const Entry& a, const Entry& b) const;
    template <unsigned Bits>
    void sortByHeads();
    void sort();
    std::string_view nameOf(const Entry& entry) const { return {bytes_.data() + entry.at, entry.size}; }

    std::string bytes_;
    std::vector<Entry> entries_;
    Entry varying_{}; // its head: the bits in which some entries' heads differ
};

} // namespace merivand
