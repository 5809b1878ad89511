#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace merivand {

// One hit as the desktop window lists it: where it is, the line's text as
// the run handed it on and where the matches lie in that text.  Text is
// program bytes.
struct ListedHit {
    // A match: bytes [begin, end) of `text`.
    struct Span {
        std::uint32_t begin = 0;
        std::uint32_t end = 0;
        bool operator==(const Span&) const = default;
    };
    std::string path;     // the file's full path
    std::string file;     // the same, relative to the directory searched
    std::int64_t line = 0; // 1-based
    std::string text;
    std::vector<Span> spans; // in order, not overlapping

    bool operator==(const ListedHit&) const = default;
};

} // namespace merivand
