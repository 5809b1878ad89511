#include "scan/FileScanner.h"

#include "scan/FoldedMatcher.h"
#include "scan/HitPiece.h"
#include "scan/HitSpans.h"
#include "scan/LineReader.h"
#include "scan/LiteralMatcher.h"
#include "scan/MakeMatcher.h"
#include "scan/MatchScanner.h"
#include "scan/PatternSearch.h"
#include "scan/TextRules.h"

#include <algorithm>
#include <cstring>

namespace merivand {

namespace {

std::size_t streamSlot(FileEncoding encoding)
{
    switch (encoding) {
    case FileEncoding::EucJp:
        return 0;
    case FileEncoding::Utf16Le:
        return 1;
    case FileEncoding::Utf16Be:
        return 2;
    default:
        return 3;
    }
}

// Hands each hit on in the program's code page, with its spans there: its
// offset counted from the file's first byte, and its line converted when
// the file was searched in another encoding.  Such a file is scanned with
// whole lines handed on (FileScanner::scannerFor), so that the part of a
// line searched and the piece handed on are counted here in the bytes of
// the program's code page, which the work files hold, whatever the file's
// encoding: without wholeLine a line is a hit when a match lies in the
// first 255 bytes of its converted form.
class HandingSink : public HitSink {
public:
    HandingSink(HitSink& sink, HitSpans& spans, EncodingConverter* toProgram, std::uint64_t offset,
        const SearchRules& rules, HandOn handOn)
        : sink_(sink), spans_(spans), toProgram_(toProgram), offset_(offset), rules_(rules), handOn_(handOn)
    {
    }

    // The lines came through `heads`, which cut them.
    void mapOffsets(const LineHeads& heads) { heads_ = &heads; }

    bool hit(const Hit& found) override
    {
        Hit hit = found;
        hit.lineOffset = (heads_ ? heads_->offsetInFile(found.lineOffset) : found.lineOffset) + offset_;
        if (toProgram_) {
            std::optional<std::string_view> piece = programPiece(toProgram_->converted(found.line, "?", converted_));
            if (!piece)
                return true; // no match in the part of the line searched
            hit.line = *piece;
        }
        hit.spans = HitSpanList(spans_, hit.line);
        return sink_.hit(hit);
    }
    bool mayRead() override { return sink_.mayRead(); }

private:
    std::optional<std::string_view> programPiece(std::string_view line)
    {
        if (!rules_.wholeLine) {
            const std::string_view searched = line.substr(0, std::min(line.size(), kLineMax));
            if (!spans_.holdsMatch(searched))
                return std::nullopt;
            return searched;
        }
        if (handOn_ == HandOn::WholeLines)
            return line;
        const std::span<const MatchSpan> spans = spans_.in(line);
        return hitPiece(line, spans.empty() ? MatchSpan{} : spans.front(), rules_.encoding.searchesUtf8());
    }

    HitSink& sink_;
    HitSpans& spans_;
    EncodingConverter* toProgram_;
    std::uint64_t offset_;
    const SearchRules& rules_;
    HandOn handOn_;
    const LineHeads* heads_ = nullptr;
    std::string converted_;
};

} // namespace

// The scanner of one search string under the rules: a pattern is matched
// line by line, anything else by the line scanner with the matcher the
// rules pick; a plain string is matched line by line too where whole lines
// are handed on.  None when the string has no form in the encoding
// searched: such a file has no hit.
class FileScanner::Scanner {
public:
    Scanner(const std::optional<std::string>& searchString, bool caseSensitive, const SearchRules& rules,
        std::size_t blockSize, HandOn handOn)
    {
        if (!searchString)
            return;
        if (rules.regex) {
            pattern_.emplace(*searchString, caseSensitive, rules);
            if (!pattern_->foldedLiteral().empty()) // the forms of the run every match holds
                byLine_.emplace(pattern_->matcher(),
                    std::make_unique<FoldedMatcher>(pattern_->foldedLiteral(), foldOptions(rules, caseSensitive),
                        rules.anyLineEnd ? NeedleFinder::LineEnds::Any : NeedleFinder::LineEnds::CarriageReturn),
                    rules, blockSize, handOn);
            else
                byLine_.emplace(pattern_->matcher(), pattern_->prefilters(), pattern_->foldsPrefilter(), rules,
                    blockSize, ScanKernel::Fastest, handOn);
        } else if (handOn == HandOn::WholeLines && rules.wholeLine) {
            if (!makeMatcher(*searchString, caseSensitive, rules))
                return; // no line can hold it
            if (foldsCharacters(rules)) {
                folded_ = std::make_unique<FoldedLineMatcher>(
                    *searchString, foldOptions(rules, caseSensitive), rules.wholeWord);
                byLine_.emplace(*folded_,
                    std::make_unique<FoldedMatcher>(*searchString, foldOptions(rules, caseSensitive),
                        rules.anyLineEnd ? NeedleFinder::LineEnds::Any : NeedleFinder::LineEnds::CarriageReturn),
                    rules, blockSize, handOn);
                return;
            }
            literal_.emplace(*searchString,
                LiteralMatcher::Options{.caseSensitive = caseSensitive,
                    .wholeCharacters = rules.wholeCharacters,
                    .wholeWord = rules.wholeWord,
                    .utf8 = rules.encoding.searchesUtf8()});
            byLine_.emplace(*literal_, *searchString, !caseSensitive, rules, blockSize, ScanKernel::Fastest, handOn);
            byLine_->matchFromCandidates();
        } else {
            scanner_.emplace(*searchString, caseSensitive, rules, blockSize);
        }
    }

    bool scan(const ReadBlock& read, HitSink& sink, SpanSource* spans = nullptr)
    {
        if (byLine_)
            return byLine_->scan(read, sink, spans);
        return scanner_ ? scanner_->scan(read, sink, spans) : true;
    }

private:
    std::optional<LineScanner> scanner_;
    std::optional<PatternSearch> pattern_;
    std::optional<LiteralMatcher> literal_;
    std::unique_ptr<FoldedLineMatcher> folded_;
    std::optional<MatchScanner> byLine_;
};

FileScanner::FileScanner(
    std::string_view searchString, bool caseSensitive, const SearchRules& rules, std::size_t blockSize, HandOn handOn)
    : searchString_(searchString), caseSensitive_(caseSensitive), rules_(rulesForFolds(rules, searchString)),
      blockSize_(blockSize), handOn_(handOn),
      own_(std::make_unique<Scanner>(std::string(searchString), caseSensitive, rules_, blockSize, handOn)),
      spans_(std::make_unique<HitSpans>(searchString, caseSensitive, rules))
{
}

FileScanner::~FileScanner() = default;

// The scanner for bytes in `searched`: UTF-8 or Shift JIS (the program's
// own code page, the rules' encoding, for anything else).
FileScanner::Scanner& FileScanner::scannerFor(FileEncoding searched)
{
    const FileEncoding program = rules_.encoding.id();
    if (searched == FileEncoding::AsIs || searched == program)
        return *own_;
    if (!other_) {
        // Whole lines, cut where the program's code page says (HandingSink).
        SearchRules rules = rules_;
        rules.encoding = searched == FileEncoding::Utf8 ? Encoding::utf8() : Encoding::shiftJis();
        rules.wholeLine = true;
        other_ = std::make_unique<Scanner>(EncodingConverter(program, searched).convertExactly(searchString_),
            caseSensitive_, rules, blockSize_, HandOn::WholeLines);
        toProgram_.emplace(searched, program);
    }
    return *other_;
}

FileScanner::Outcome FileScanner::scanIn(
    FileEncoding searched, std::uint64_t offset, const ReadBlock& read, HitSink& sink)
{
    Scanner& scanner = scannerFor(searched);
    if (&scanner == own_.get() && offset == 0) // the hits as they come, in the program's code page
        return scanner.scan(read, sink, spans_.get()) ? Outcome::Scanned : Outcome::Stopped;
    if (&scanner == own_.get()) {
        HandingSink handing(sink, *spans_, nullptr, offset, rules_, handOn_);
        return scanner.scan(read, handing) ? Outcome::Scanned : Outcome::Stopped;
    }
    // Whole lines in another encoding; without WholeLine as much of each
    // as its first 255 bytes in the program's code page may take.
    HandingSink handing(sink, *spans_, &*toProgram_, offset, rules_, handOn_);
    if (rules_.wholeLine)
        return scanner.scan(read, handing) ? Outcome::Scanned : Outcome::Stopped;
    heads_.start(read);
    handing.mapOffsets(heads_);
    return scanner.scan([&](char* into, std::size_t size) { return heads_.read(into, size); }, handing)
        ? Outcome::Scanned
        : Outcome::Stopped;
}

// Reads the start of the file that detection looks at, asking the sink
// before each read.
FileScanner::Outcome FileScanner::readStart(const ReadBlock& read, HitSink& sink)
{
    start_.resize(kDetectionBytes);
    startSize_ = 0;
    while (startSize_ < start_.size()) {
        if (!sink.mayRead())
            return Outcome::Stopped;
        const std::size_t got = read(start_.data() + startSize_, start_.size() - startSize_);
        if (got == 0)
            break;
        startSize_ += got;
    }
    return Outcome::Scanned;
}

FileScanner::Outcome FileScanner::scan(const ReadBlock& read, HitSink& sink)
{
    const Start started = start(read, sink);
    if (started.outcome != Outcome::Scanned)
        return started.outcome;
    return rest(started, read, sink);
}

FileScanner::Start FileScanner::start(const ReadBlock& read, HitSink& sink)
{
    startSize_ = 0;
    if (!rules_.detectEncoding && !rules_.skipBinary)
        return {};
    if (readStart(read, sink) == Outcome::Stopped)
        return {.outcome = Outcome::Stopped};
    const std::string_view start(start_.data(), startSize_);
    const bool wholeFile = startSize_ < start_.size();
    if (rules_.skipBinary && looksBinary(start, wholeFile))
        return {.outcome = Outcome::Binary};
    const Detection detection = rules_.detectEncoding ? detectEncoding(start, wholeFile) : Detection{};
    return {.searched = detection.encoding,
        .firstByte = detection.byteOrderMark,
        .throughUtf8 = isReadAsUtf8(detection.encoding)};
}

FileScanner::Outcome FileScanner::rest(const Start& start, const ReadBlock& read, HitSink& sink)
{
    if (!rules_.detectEncoding && !rules_.skipBinary)
        return scanIn(FileEncoding::AsIs, 0, read, sink);
    // The start read again from the buffer, the mark left out, then the rest.
    const bool wholeFile = startSize_ < start_.size();
    std::size_t replayed = start.firstByte;
    const ReadBlock again = [&](char* into, std::size_t size) -> std::size_t {
        if (replayed < startSize_) {
            const std::size_t n = std::min(size, startSize_ - replayed);
            std::memcpy(into, start_.data() + replayed, n);
            replayed += n;
            return n;
        }
        return wholeFile ? 0 : read(into, size);
    };
    if (!start.throughUtf8)
        return scanIn(start.searched, start.firstByte, again, sink);
    std::unique_ptr<Utf8Stream>& stream = streams_[streamSlot(start.searched)];
    if (!stream)
        stream = std::make_unique<Utf8Stream>(start.searched);
    stream->start(again);
    return scanIn(FileEncoding::Utf8, 0, [&](char* into, std::size_t size) { return stream->read(into, size); }, sink);
}

FileScanner::Outcome FileScanner::piece(
    const Start& start, std::uint64_t offset, const ReadBlock& read, HitSink& sink)
{
    return scanIn(start.searched, offset, read, sink);
}

SpanSource& FileScanner::spans()
{
    return *spans_;
}

} // namespace merivand
