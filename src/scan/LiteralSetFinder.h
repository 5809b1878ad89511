#pragma once

#include "scan/NeedleFinder.h"

#include <cstddef>
#include <string>
#include <vector>

namespace merivand {

// Finds the first of a few search strings in raw bytes: the candidate step
// of a pattern whose every match holds one of them (LiteralSet.h).  Each
// string has its own NeedleFinder; where each of them next occurs is kept
// for the block, so that every string's finder passes over the block's
// bytes about once, and the one that occurs first passes once more to count
// the line ends in front of it, unless its search began where this one does.
//
// It keeps state: one finder serves one scan, and startBlock() begins each
// block the scan reads.
class LiteralSetFinder {
public:
    // `literals` not empty, each as NeedleFinder takes it.
    LiteralSetFinder(const std::vector<std::string>& literals, bool caseSensitive, ScanKernel kernel,
        NeedleFinder::LineEnds lineEnds);

    // The shortest string's size: a candidate's line must hold that many
    // bytes from it.
    std::size_t size() const { return shortest_; }
    // The longest string's size: find() reads up to this many bytes from
    // each place it searches.
    std::size_t reach() const { return longest_; }

    // The bytes of a new block are to be searched.
    void startBlock();

    // As NeedleFinder::find, for the first place any of the strings occurs.
    const char* find(const char* begin, const char* end, std::size_t& lineEnds);

private:
    // Where finder i's string next occurs: its find from `from` to `end`
    // gave `found`, with `lineEnds` line ends in front of it.
    struct Next {
        const char* from = nullptr;
        const char* end = nullptr;
        const char* found = nullptr;
        std::size_t lineEnds = 0;
    };
    bool holds(const Next& next, const char* begin, const char* end) const;

    std::vector<NeedleFinder> finders_;
    std::vector<Next> next_;
    std::size_t shortest_;
    std::size_t longest_;
};

} // namespace merivand
