#pragma once

#include "scan/HitSink.h"
#include "scan/LineMatcher.h"
#include "scan/LineReader.h"
#include "scan/NeedleFinder.h"
#include "scan/SearchRules.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace merivand {

// The scan of one file with a LineMatcher (a pattern): every line (as the
// rules cut it) whose searched part, its first 255 bytes or under wholeLine
// the whole line, the matcher finds something in, once per line, with its
// number.  Beside LineScanner, whose matchers decide at a candidate with
// the bytes around it: a pattern's match may begin before the bytes every
// match holds, and under wholeLine it may need the whole of a long line.
//
// Where every match holds a known run of bytes (`prefilter`), the lines
// are worked out only where that run turns up, found as the plain search
// finds its string; otherwise every line goes to the matcher.
//
// The line handed on for a hit is at most 255 bytes: the line's first 255
// when the match ends within them, else a piece of at most 255 bytes from
// near the match's start, cut on character boundaries.  Without wholeLine
// memory does not depend on the length of a line; under wholeLine a line is
// held whole while it is matched.
class MatchScanner {
public:
    using ReadBlock = LineReader::ReadBlock;

    // `matcher` outlives the scanner.  `prefilter` as it stands in the
    // lines, found byte by byte with ASCII letters folded when
    // `foldPrefilter`; empty for none.
    // With HandOn::WholeLines and wholeLine a hit line is handed on whole.
    MatchScanner(const LineMatcher& matcher, std::string_view prefilter, bool foldPrefilter, const SearchRules& rules,
        std::size_t blockSize = LineReader::kDefaultBlockSize, ScanKernel kernel = ScanKernel::Fastest,
        HandOn handOn = HandOn::Pieces);

    // Lines matched between two questions of the sink's mayRead (asked
    // before each read as well): a line's match may take up to about a
    // tenth of a second (PatternMatcher.h), so a stop does not wait for the
    // thousands of lines of a block.
    static constexpr std::int64_t kLinesPerQuestion = 16;

    // Scans one file from its first byte to its end or its first 0x1A,
    // `read` giving its bytes.  False when the sink stopped the scan.
    // Throws PatternWorkExceeded with the line's number where the matcher
    // gave up.
    bool scan(const ReadBlock& read, HitSink& sink);

private:
    struct File;
    std::size_t completeLinesEnd(const File& file) const;
    bool searchLines(File& file, std::size_t end) const;
    bool searchCandidates(File& file, std::size_t end) const;
    bool testLine(File& file, std::size_t start, std::size_t end) const;
    bool takeLongLine(File& file) const;
    std::size_t lineEndFrom(File& file, std::size_t from, std::size_t end) const;
    std::size_t afterLineEnd(const File& file, std::size_t at) const;
    std::string_view hitLine(std::string_view line, MatchSpan match) const;
    const char* lastLineEnd(const char* from, const char* to) const;

    const LineMatcher& matcher_;
    std::optional<NeedleFinder> prefilter_;
    SearchRules rules_;
    std::size_t blockSize_;
    bool wholeLines_;
    std::vector<char> buffer_;
};

} // namespace merivand
