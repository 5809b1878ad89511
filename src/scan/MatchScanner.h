#pragma once

#include "scan/HitSink.h"
#include "scan/LineMatcher.h"
#include "scan/LineReader.h"
#include "scan/LiteralSetFinder.h"
#include "scan/Matcher.h"
#include "scan/SearchRules.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace merivand {

// The scan of one file with a LineMatcher (a pattern): every line (as the
// rules cut it) whose searched part, its first 255 bytes or under wholeLine
// the whole line, the matcher finds something in, once per line, with its
// number.  The lines are the LineReader's, as for a plain search string:
// the matcher is the confirm step, given the line's searched part.
//
// Where every match holds a known run of bytes (`prefilter`), or one of a
// few runs, that run or those runs are the candidate step: the reader's
// blocks are searched for them as the plain search finds its string, and
// only the lines one of them turns up in are matched.
// Otherwise every line goes to the matcher, read line by line.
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
    // `foldPrefilter`; empty for none.  With HandOn::WholeLines and
    // wholeLine a hit line is handed on whole.
    MatchScanner(const LineMatcher& matcher, std::string_view prefilter, bool foldPrefilter, const SearchRules& rules,
        std::size_t blockSize = LineReader::kDefaultBlockSize, ScanKernel kernel = ScanKernel::Fastest,
        HandOn handOn = HandOn::Pieces);
    // With a set of runs one of which every match holds (empty for none):
    // the lines any of them turns up in are matched.
    MatchScanner(const LineMatcher& matcher, const std::vector<std::string>& prefilters, bool foldPrefilter,
        const SearchRules& rules, std::size_t blockSize = LineReader::kDefaultBlockSize,
        ScanKernel kernel = ScanKernel::Fastest, HandOn handOn = HandOn::Pieces);

    // With a candidate step of its own (a folded search's FoldedMatcher,
    // not null): the lines its find() turns up a candidate in are matched.
    // Its reach() is the fewest bytes a match takes.
    MatchScanner(const LineMatcher& matcher, std::unique_ptr<Matcher> candidates, const SearchRules& rules,
        std::size_t blockSize = LineReader::kDefaultBlockSize, HandOn handOn = HandOn::Pieces);

    // Every match begins with the prefilter (a plain search string, its own
    // prefilter): the matcher is asked from the candidate on, not from the
    // line's start, since no match of the line begins before the first
    // place the prefilter turns up in it.
    void matchFromCandidates() { fromCandidates_ = true; }

    // Lines matched between two questions of the sink's mayRead (asked
    // before each read as well): a line's match may take up to about a
    // tenth of a second (PatternMatcher.h), so a stop does not wait for the
    // thousands of lines of a block.
    static constexpr std::int64_t kLinesPerQuestion = 16;

    // Scans one file from its first byte to its end or its first 0x1A,
    // `read` giving its bytes.  False when the sink stopped the scan.
    // Throws PatternWorkExceeded with the line's number where the matcher
    // gave up.  Each hit's spans come from `spans` (none: no spans).
    bool scan(const ReadBlock& read, HitSink& sink, SpanSource* spans = nullptr);

private:
    bool scanLines(HitSink& sink);
    bool scanCandidates(HitSink& sink);
    bool searchBlock(HitSink& sink);
    bool testLine(std::string_view searched, std::int64_t lineNumber, std::uint64_t lineStart, HitSink& sink,
        std::size_t from = 0);
    std::string_view hitLine(std::string_view line, MatchSpan match) const;

    const LineMatcher& matcher_;
    std::optional<LiteralSetFinder> prefilter_;
    std::unique_ptr<Matcher> candidates_;
    SearchRules rules_;
    bool wholeLines_;
    bool fromCandidates_ = false;
    LineReader reader_;
    std::string line_; // line by line: the line read
    std::int64_t linesMatched_ = 0;
    SpanSource* spans_ = nullptr; // of the file being scanned
};

} // namespace merivand
