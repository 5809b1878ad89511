#include "scan/LineScanner.h"

#include "scan/MakeMatcher.h"

#include <utility>

namespace merivand {

LineScanner::LineScanner(
    std::string_view searchString, bool caseSensitive, const SearchRules& rules, std::size_t blockSize, ScanKernel kernel)
    : LineScanner(makeMatcher(searchString, caseSensitive, rules, kernel), rules, blockSize)
{
}

LineScanner::LineScanner(std::unique_ptr<Matcher> matcher, const SearchRules& rules, std::size_t blockSize)
    : matcher_(std::move(matcher)), reader_(rules, blockSize)
{
}

bool LineScanner::scan(const ReadBlock& read, HitSink& sink, SpanSource* spans)
{
    if (!matcher_)
        return true;
    reader_.start([&](char* into, std::size_t size) { return sink.mayRead() ? read(into, size) : LineReader::kStopped; });
    for (bool first = true; reader_.nextBlock(); first = false) {
        if (first)
            matcher_->startFile(reader_);
        if (!searchBlock(sink, spans))
            return false;
        if (reader_.isLastBlock())
            return true;
    }
    return reader_.isLastBlock();
}

// Tests the candidates of the block read.  A match is a hit when it lies
// within the first 255 bytes of its line (anywhere in it with wholeLine);
// after a hit, or once the line is past its first 255 bytes, the scan moves
// on to the line's end.  False when the sink stopped the scan.
bool LineScanner::searchBlock(HitSink& sink, SpanSource* spans)
{
    LineReader& reader = reader_;
    const Matcher& matcher = *matcher_;
    const char* bytes = reader.bytes();
    const std::size_t searchEnd = reader.searchEnd(matcher.reach());
    while (reader.tested() < searchEnd) {
        std::size_t lineEnds = 0;
        const char* found = matcher.find(bytes + reader.tested(), bytes + searchEnd, lineEnds);
        if (found == nullptr) {
            reader.pass(searchEnd, lineEnds);
            break;
        }
        const auto at = static_cast<std::size_t>(found - bytes);
        if (*found == kEndOfFile) {
            reader.endFileAt(at);
            break;
        }
        // A candidate begins with no line end: the line ends in front of it
        // are all counted.
        reader.pass(at, lineEnds);
        reader.moveToLineOf(at);
        reader.pass(at + 1, 0);
        if (reader.lineStart() > reader.base() + at)
            continue; // begins with the LF of a CR LF; the next line may still hold one
        if (reader.lineDone()) {
            reader.skipRestOfLine(); // the line went on past the bytes read before
            continue;
        }
        const std::size_t size = matcher.matchAt(reader, at);
        if (size == Matcher::kNoMatch)
            continue;
        if (!reader.rules().wholeLine && !reader.inLineHead(at, size)) {
            reader.skipRestOfLine(); // no later match of the line lies within its head either
            continue;
        }
        const std::string_view line = reader.hitLine(at, size);
        const Hit hit{.lineNumber = reader.lineNumber(),
            .lineOffset = reader.lineStart(),
            .line = line,
            .spans = spans ? HitSpanList(*spans, line) : HitSpanList()};
        if (!sink.hit(hit))
            return false;
        reader.skipRestOfLine();
    }
    return true;
}

} // namespace merivand
