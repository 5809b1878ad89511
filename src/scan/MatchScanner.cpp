/*
 * Finds the lines a LineMatcher matches, either by giving it each line in turn or by first
 * searching raw blocks for candidates and working out just the lines those stand in. Both ways end
 * in testLine, which hands a hit to the sink and returns false when the scan is to end. The reader
 * keeps the position and line count, so the candidate search tells it what was passed and how many
 * line ends lay there.
 */
#include "scan/MatchScanner.h"

#include "scan/PatternMatcher.h"
#include "scan/TextRules.h"
#include "scan/WholeWord.h"

#include <algorithm>

namespace merivand {

MatchScanner::MatchScanner(const LineMatcher& matcher, std::string_view prefilter, bool foldPrefilter,
    const SearchRules& rules, std::size_t blockSize, ScanKernel kernel, HandOn handOn)
    : MatchScanner(matcher, prefilter.empty() ? std::vector<std::string>{} : std::vector{std::string(prefilter)},
          foldPrefilter, rules, blockSize, kernel, handOn)
{
}

MatchScanner::MatchScanner(const LineMatcher& matcher, const std::vector<std::string>& prefilters, bool foldPrefilter,
    const SearchRules& rules, std::size_t blockSize, ScanKernel kernel, HandOn handOn)
    : matcher_(matcher), rules_(rules), wholeLines_(handOn == HandOn::WholeLines && rules.wholeLine),
      reader_(rules, blockSize, LineReader::Holding::Lines)
{
    // An empty list must leave prefilter_ unset, as the finder reads its first string at once. Its
    // line ends follow the same rule as the reader's, or line numbers would drift.
    if (!prefilters.empty())
        prefilter_.emplace(prefilters, !foldPrefilter, kernel,
            rules.anyLineEnd ? NeedleFinder::LineEnds::Any : NeedleFinder::LineEnds::CarriageReturn);
}

MatchScanner::MatchScanner(const LineMatcher& matcher, std::unique_ptr<Matcher> candidates, const SearchRules& rules,
    std::size_t blockSize, HandOn handOn)
    : MatchScanner(matcher, std::vector<std::string>{}, false, rules, blockSize, ScanKernel::Fastest, handOn)
{
    candidates_ = std::move(candidates);
}

bool MatchScanner::scan(const ReadBlock& read, HitSink& sink, SpanSource* spans)
{
    spans_ = spans;
    reader_.start([&](char* into, std::size_t size) { return sink.mayRead() ? read(into, size) : LineReader::kStopped; });
    linesMatched_ = 0;
    return prefilter_ || candidates_ ? scanCandidates(sink) : scanLines(sink);
}

// Matches one line's searched part from `from` on; false when the scan is
// to end.
bool MatchScanner::testLine(
    std::string_view searched, std::int64_t lineNumber, std::uint64_t lineStart, HitSink& sink, std::size_t from)
{
    std::optional<MatchSpan> match;
    try {
        match = matcher_.find(searched, from);
    } catch (const PatternWorkExceeded&) {
        // The matcher sees one line without its number, so the number is added here.
        throw PatternWorkExceeded(lineNumber);
    }
    if (match) {
        const std::string_view line = hitLine(searched, *match);
        const Hit hit{.lineNumber = lineNumber,
            .lineOffset = lineStart,
            .line = line,
            .spans = spans_ ? HitSpanList(*spans_, line) : HitSpanList()};
        if (!sink.hit(hit))
            return false;
    }
    // Counts lines tested, matched or not, so that a long stretch without a read can still be
    // stopped.
    return ++linesMatched_ % kLinesPerQuestion != 0 || sink.mayRead();
}

// Every line to the matcher, read line by line.
bool MatchScanner::scanLines(HitSink& sink)
{
    for (std::int64_t lineNumber = 1; !reader_.atEnd(); ++lineNumber) {
        const std::uint64_t lineStart = reader_.lineStart();
        reader_.readLine(line_);
        if (!testLine(line_, lineNumber, lineStart, sink))
            return false;
    }
    return !reader_.stopped();
}

// The lines the prefilter turns up in to the matcher, block by block.
bool MatchScanner::scanCandidates(HitSink& sink)
{
    while (reader_.nextBlock()) {
        if (!searchBlock(sink))
            return false;
        if (reader_.isLastBlock())
            return true;
    }
    // No further block after the last one is a finished scan; without a last one, reading was
    // stopped.
    return reader_.isLastBlock();
}

// Tests the candidates of the block read, as the line scanner does; a
// candidate within a line's searched part has the line matched.  False
// when the scan is to end.
bool MatchScanner::searchBlock(HitSink& sink)
{
    LineReader& reader = reader_;
    if (prefilter_)
        prefilter_->startBlock();
    // For "fox" and "horse" reach is 5, the bytes a search may read from a place, and fewest is 3,
    // the least a candidate's line must still hold. Using 5 for both would drop a "fox" near the
    // end of the searched part.
    const std::size_t reach = prefilter_ ? prefilter_->reach() : candidates_->reach();
    const std::size_t fewest = prefilter_ ? prefilter_->size() : candidates_->reach();
    const auto find = [&](const char* begin, const char* end, std::size_t& lineEnds) {
        return prefilter_ ? prefilter_->find(begin, end, lineEnds) : candidates_->find(begin, end, lineEnds);
    };
    const char* bytes = reader.bytes();
    const std::size_t searchEnd = reader.searchEnd(reach);
    while (reader.tested() < searchEnd) {
        std::size_t lineEnds = 0;
        const char* found = find(bytes + reader.tested(), bytes + searchEnd, lineEnds);
        if (found == nullptr) {
            reader.pass(searchEnd, lineEnds);
            break;
        }
        const auto at = static_cast<std::size_t>(found - bytes);
        if (*found == kEndOfFile) {
            reader.endFileAt(at);
            break;
        }
        reader.pass(at, lineEnds);
        reader.moveToLineOf(at);
        // Passing one byte here keeps the loop moving forward.
        if (reader.lineStart() > reader.base() + at) {
            reader.pass(at + 1, 0); // the LF of a CR LF
            continue;
        }
        if (reader.lineDone()) {
            reader.skipRestOfLine(); // a line matched already, going on past the bytes read before
            continue;
        }
        if (!rules_.wholeLine && !reader.inLineHead(at, fewest)) {
            reader.skipRestOfLine();
            continue;
        }
        const std::optional<std::string_view> searched = reader.searchedLine(at);
        if (!searched) {
            // True means go on: the candidate stays untested, to be found again once more of its
            // line is read.
            reader.testAgainAt(at); // the line goes on past the bytes read
            return true;
        }
        // With base 1000, at 50 and a line starting at 1040, inLine is 10. It is the starting
        // place only when fromCandidates_ is set; a match of a.*fox begins before its "fox", so
        // otherwise the line is matched from 0.
        const auto inLine = static_cast<std::size_t>(reader.base() + at - reader.lineStart());
        if (!testLine(*searched, reader.lineNumber(), reader.lineStart(), sink, fromCandidates_ ? inLine : 0))
            return false;
        reader.skipRestOfLine();
    }
    return true;
}

std::string_view MatchScanner::hitLine(std::string_view line, MatchSpan match) const
{
    if (wholeLines_)
        return line;
    if (match.end <= kLineMax)
        return line.substr(0, std::min(line.size(), kLineMax));
    // A piece of the line from near the match, its ends moved onto
    // character boundaries, inwards.
    const std::size_t m = std::min(match.end - match.begin, kLineMax);
    // The room left over is split around the match: for 400 to 410, m is 10 and start is 400 - 122
    // = 278. It cannot go below zero, since match.end is past 255 here.
    std::size_t start = match.begin - (kLineMax - m) / 2;
    while (start < match.begin && !rules_.encoding.isBoundary(line, start))
        ++start;
    std::size_t size = std::min(kLineMax, line.size() - start);
    // A shorter piece ends where the line does and needs no trimming. Neither loop moves an end
    // into the match.
    if (size == kLineMax)
        while (start + size > match.begin + m && !rules_.encoding.isBoundary(line, start + size))
            --size;
    return line.substr(start, size);
}

} // namespace merivand
