#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace merivand {

// Where a match lies in a line: bytes [begin, end).
struct MatchSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    friend bool operator==(const MatchSpan&, const MatchSpan&) = default;
};

// Says whether and where a line matches: the literal search string, a
// pattern, or a check that wraps another matcher.  A matcher is used by one
// thread at a time; the line handed to it is the part of a line the rules
// search, without its line end.
class LineMatcher {
public:
    virtual ~LineMatcher() = default;
    // The first match in `line` that begins at `from` or later, or nothing.
    virtual std::optional<MatchSpan> find(std::string_view line, std::size_t from) const = 0;
};

} // namespace merivand
