#pragma once

#include "scan/TextRules.h"

#include <cstddef>
#include <string_view>

namespace merivand {

// How the scanners keep bytes from one block of a file to the next.
//
// How far back from an occurrence its line's start is looked for: when no
// line end lies within the 256 bytes in front of it, the line began too
// early for the occurrence to lie within its first 255 bytes.  The rule
// scanner also finds there the bytes in front of an occurrence that the
// piece around it and its character test need.
constexpr std::size_t kLookBack = kLineMax + 1;
// Bytes kept in front of each new block: the look-back of the occurrences
// still to be tested and the 255 bytes at the end that were not tested yet
// because the line bytes after them had not been read.
constexpr std::size_t kCarry = kLookBack + kLineMax;

// Whether `searchString` can occur in a line at all: 1 to 255 bytes, none of
// them a CR or 0x1A, nor an LF when `lineFeedEndsLines`.
constexpr bool canOccurInALine(std::string_view searchString, bool lineFeedEndsLines)
{
    return !searchString.empty() && searchString.size() <= kLineMax
        && searchString.find(kCarriageReturn) == std::string_view::npos
        && searchString.find(kEndOfFile) == std::string_view::npos
        && (!lineFeedEndsLines || searchString.find(kLineFeed) == std::string_view::npos);
}

} // namespace merivand
