#pragma once

#include "scan/HitSink.h"
#include "scan/LineReader.h"
#include "scan/Matcher.h"
#include "scan/ScanKernel.h"
#include "scan/SearchRules.h"

#include <cstddef>
#include <memory>
#include <string_view>

namespace merivand {

// The scan of one file for the search run: every line, as the rules cut
// it, in which the matcher finds a match, once per line, with its 1-based
// line number.  The result is exactly that of the loop
//     while not at end: read line; compare copy; count; test
// but the file is read in large blocks (LineReader), so memory does not
// grow with the size of a file or of a line, and lines are worked out only
// where the matcher finds a candidate.
//
// The line handed on for a hit is at most 255 bytes: the line's first 255
// when its first match lies within them (always, without wholeLine), else
// a piece of the line of at most 255 bytes around that match, cut on
// character boundaries.
class LineScanner {
public:
    static constexpr std::size_t kDefaultBlockSize = LineReader::kDefaultBlockSize;
    using ReadBlock = LineReader::ReadBlock;

    // `searchString` as typed (see makeMatcher); in case-insensitive mode
    // both it and the lines are upper-cased for the comparison.  An empty
    // one is never found (the run refuses it before any scan); neither is
    // one no line can hold.  `blockSize` is for tests that cut files at
    // every possible place.
    LineScanner(std::string_view searchString, bool caseSensitive, const SearchRules& rules = {},
        std::size_t blockSize = kDefaultBlockSize, ScanKernel kernel = ScanKernel::Fastest);
    // A scan for what `matcher` finds (none: nothing is ever found).
    LineScanner(std::unique_ptr<Matcher> matcher, const SearchRules& rules, std::size_t blockSize = kDefaultBlockSize);

    // Scans one file from its first byte to its end or its first 0x1A, `read`
    // giving its bytes, asking `sink` before each read.  False when the
    // sink stopped the scan.  Each hit's spans come from `spans` (none:
    // no spans).
    bool scan(const ReadBlock& read, HitSink& sink, SpanSource* spans = nullptr);

private:
    bool searchBlock(HitSink& sink, SpanSource* spans);

    std::unique_ptr<Matcher> matcher_;
    LineReader reader_;
};

} // namespace merivand
