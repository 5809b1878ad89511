#pragma once

#include "scan/LineScanner.h"
#include "scan/NeedleFinder.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace merivand {

// The text rules a scan can follow besides the program's own.
struct ScanRules {
    bool anyLineEnd = false;      // an LF alone and a CR alone end a line too
    bool wholeLine = false;       // the occurrence test covers the whole line
    bool wholeCharacters = false; // occurrences on character boundaries only
    bool utf8 = false;            // characters are UTF-8, else Shift JIS
    bool regex = false;           // the search string is a pattern (MatchScanner)
    bool wholeWord = false;       // hits are whole words (MatchScanner)

    // True when the scan is the program's own (LineScanner's).
    bool areTheProgramsOwn() const { return !anyLineEnd && !wholeLine && !wholeCharacters && !matchesByLine(); }
    // True when the lines go to a LineMatcher (MatchScanner).
    bool matchesByLine() const { return regex || wholeWord; }
};

// The scan of one file by ScanRules: every line in which the search string
// occurs (once per line) with its 1-based line number, as a loop over the
// lines read by those rules would find them.  Like LineScanner it reads
// the file in blocks into one buffer and works lines out only where the
// search string turns up; the character-boundary test runs only there.
//
// The line handed on for a hit is at most 255 bytes: the line's first 255
// when the first occurrence lies within them, else a piece of the line of
// at most 255 bytes around that occurrence, cut on character boundaries.
// Memory does not depend on the length of a line: of a line that outgrows
// the buffer only its first 255 bytes are kept.
class RuleScanner {
public:
    using ReadBlock = LineScanner::ReadBlock;
    using OnHit = LineScanner::OnHit;

    RuleScanner(std::string_view searchString, bool caseSensitive, ScanRules rules,
        std::size_t blockSize = LineScanner::kDefaultBlockSize, ScanKernel kernel = ScanKernel::Fastest);

    void scan(const ReadBlock& read, const OnHit& onHit);

private:
    struct File;
    bool searchBlock(File& file, const OnHit& onHit) const;
    void retire(File& file) const;
    void takeLineStartBefore(File& file, std::size_t at) const;
    bool fitsCharacters(const File& file, std::size_t at) const;
    bool isBoundary(const File& file, std::size_t at) const;
    std::string_view hitLine(const File& file, std::size_t at) const;
    const char* lastLineEnd(const char* begin, const char* end) const;
    bool isLineEnd(char byte) const;

    std::optional<NeedleFinder> finder_;
    std::string needle_;           // as typed
    std::vector<std::size_t> trailOffsets_; // Shift JIS second bytes of the search string
    bool needleEndsOnBoundary_ = true;
    bool caseSensitive_;
    ScanRules rules_;
    std::size_t blockSize_;
    std::vector<char> buffer_;
};

} // namespace merivand
