#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace merivand {

// A file-list mask: one or more DOS name patterns separated by ";", each
// with "*" (any run of characters, also none) and "?" (exactly one
// character; a double-byte character counts as one).  Letters match
// ignoring ASCII case.  A name without a "." is also tried with a "."
// added, so "*.*" matches every name and "*." the names without a dot.
class DosMask {
public:
    explicit DosMask(std::string_view mask);

    // The patterns in their order; blanks around each are dropped and empty
    // ones left out.  A mask with no pattern at all stands for "*.*".
    const std::vector<std::string>& patterns() const { return patterns_; }

    // How many of the patterns match `name` (a name two patterns match is
    // listed twice).
    int countMatches(std::string_view name) const;

private:
    std::vector<std::string> patterns_;
    // Whether every pattern is one that every name but "" matches: the
    // usual masks, asked of every name of a listing, need not be tried.
    bool matchesEveryName_ = false;
};

// True when one pattern matches the name.
bool matchesDosPattern(std::string_view pattern, std::string_view name);

// Orders names ignoring ASCII letter case, ties broken by their bytes.
bool nameLess(std::string_view a, std::string_view b);

} // namespace merivand
