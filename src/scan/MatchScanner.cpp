#include "scan/MatchScanner.h"

#include "scan/PatternMatcher.h"
#include "scan/TextRules.h"
#include "scan/WholeWord.h"

#include <algorithm>
#include <cstring>

namespace merivand {

namespace {

// Zero bytes kept after the bytes read: the finder reads up to a search
// string's length past the end of what it searches, and the byte at that
// end.
constexpr std::size_t kSlack = kLineMax + 1;

const char* findByte(const char* from, const char* to, char byte)
{
    return from < to ? static_cast<const char*>(std::memchr(from, byte, static_cast<std::size_t>(to - from))) : nullptr;
}

const char* findLastByte(const char* from, const char* to, char byte)
{
    return from < to ? static_cast<const char*>(::memrchr(from, byte, static_cast<std::size_t>(to - from))) : nullptr;
}

} // namespace

// The buffer of the file being scanned; indices into it.  Bytes [0, fill)
// are read; the line the scan is in starts at pos, and lineNumber lines
// lie before it.  While passingLine, the line at pos was matched already
// (its first 255 bytes were in) and its rest is passed over up to its end.
struct MatchScanner::File {
    std::vector<char>& buffer;
    std::size_t fill = 0;
    std::size_t pos = 0;
    std::uint64_t base = 0; // the file offset of the buffer's first byte
    std::int64_t lineNumber = 0;
    bool last = false;
    bool passingLine = false;
    // The next CR and LF at or after the last line end looked for, or the
    // end looked up to when there is none; kUnknown after a read.  Within
    // the bytes of one read, line ends are looked for from places that only
    // grow and up to ends that only shrink, so what was found holds.
    static constexpr std::size_t kUnknown = SIZE_MAX;
    std::size_t nextCr = kUnknown;
    std::size_t nextLf = kUnknown;
    HitSink& sink;
    std::int64_t linesMatched = 0;

    char* bytes() { return buffer.data(); }
    const char* bytes() const { return buffer.data(); }
};

MatchScanner::MatchScanner(const LineMatcher& matcher, std::string_view prefilter, bool foldPrefilter,
    const SearchRules& rules, std::size_t blockSize, ScanKernel kernel, HandOn handOn)
    : matcher_(matcher), rules_(rules), blockSize_(std::max<std::size_t>(blockSize, 1)),
      wholeLines_(handOn == HandOn::WholeLines && rules.wholeLine)
{
    if (!prefilter.empty())
        prefilter_.emplace(prefilter, !foldPrefilter, kernel,
            rules.anyLineEnd ? NeedleFinder::LineEnds::Any : NeedleFinder::LineEnds::CarriageReturn);
}

// The last line-end byte in [from, to), or nullptr.
const char* MatchScanner::lastLineEnd(const char* from, const char* to) const
{
    const char* cr = findLastByte(from, to, kCarriageReturn);
    const char* lf = rules_.anyLineEnd ? findLastByte(from, to, kLineFeed) : nullptr;
    return !cr ? lf : !lf ? cr : std::max(cr, lf);
}

// Past the line end at `at`: an LF right after a CR belongs to it.
std::size_t MatchScanner::afterLineEnd(const File& file, std::size_t at) const
{
    const char* bytes = file.bytes();
    if (bytes[at] == kCarriageReturn && at + 1 < file.fill && bytes[at + 1] == kLineFeed)
        return at + 2;
    return at + 1;
}

// The first line end in [from, end), or end.
std::size_t MatchScanner::lineEndFrom(File& file, std::size_t from, std::size_t end) const
{
    auto next = [&](std::size_t& cached, char byte) {
        if (cached == File::kUnknown || cached < from || cached > end) {
            const char* found = findByte(file.bytes() + from, file.bytes() + end, byte);
            cached = found ? static_cast<std::size_t>(found - file.bytes()) : end;
        }
        return cached;
    };
    const std::size_t cr = next(file.nextCr, kCarriageReturn);
    return rules_.anyLineEnd ? std::min(cr, next(file.nextLf, kLineFeed)) : cr;
}

// The end of the last line in [pos, fill) whose line end is known whole (a
// CR at the end of what was read may yet take an LF), or pos.  At the end
// of the file, fill: its last line needs no line end.
std::size_t MatchScanner::completeLinesEnd(const File& file) const
{
    if (file.last)
        return file.fill;
    const char* bytes = file.bytes();
    for (std::size_t to = file.fill; to > file.pos;) {
        const char* last = lastLineEnd(bytes + file.pos, bytes + to);
        if (!last)
            break;
        const std::size_t at = static_cast<std::size_t>(last - bytes);
        if (at + 1 < file.fill || bytes[at] != kCarriageReturn)
            return afterLineEnd(file, at);
        to = at;
    }
    return file.pos;
}

// Matches one line; false when the scan is to end.
bool MatchScanner::testLine(File& file, std::size_t start, std::size_t end) const
{
    const std::string_view line(file.bytes() + start, end - start);
    const std::string_view searched = rules_.wholeLine ? line : line.substr(0, std::min(line.size(), kLineMax));
    std::optional<MatchSpan> match;
    try {
        match = matcher_.find(searched, 0);
    } catch (const PatternWorkExceeded&) {
        throw PatternWorkExceeded(file.lineNumber + 1);
    }
    if (match) {
        const Hit hit{
            .lineNumber = file.lineNumber + 1, .lineOffset = file.base + start, .line = hitLine(line, *match), .spans = {}};
        if (!file.sink.hit(hit))
            return false;
    }
    return ++file.linesMatched % kLinesPerQuestion != 0 || file.sink.mayRead();
}

// Every line of [pos, end) to the matcher; false when the scan is to end.
bool MatchScanner::searchLines(File& file, std::size_t end) const
{
    std::size_t at = file.pos;
    while (at < end) {
        const std::size_t lineEnd = lineEndFrom(file, at, end);
        if (!testLine(file, at, lineEnd))
            return false;
        ++file.lineNumber;
        if (lineEnd == end)
            break;
        at = afterLineEnd(file, lineEnd);
    }
    return true;
}

// The lines of [pos, end) in which the prefilter's bytes turn up, to the
// matcher; the finder counts the lines on its way.  False when the scan is
// to end.
bool MatchScanner::searchCandidates(File& file, std::size_t end) const
{
    const NeedleFinder& finder = *prefilter_;
    std::size_t cursor = file.pos; // a line start or a line end
    while (cursor < end) {
        std::size_t lineEnds = 0;
        const char* found = finder.find(file.bytes() + cursor, file.bytes() + end, lineEnds);
        file.lineNumber += static_cast<std::int64_t>(lineEnds);
        if (found == nullptr)
            return true;
        const std::size_t at = static_cast<std::size_t>(found - file.bytes());
        const char* before = lastLineEnd(file.bytes() + cursor, found);
        const std::size_t start = before ? afterLineEnd(file, static_cast<std::size_t>(before - file.bytes())) : cursor;
        const std::size_t lineEnd = lineEndFrom(file, at, end);
        if ((rules_.wholeLine || at + finder.size() <= start + kLineMax) && !testLine(file, start, lineEnd))
            return false;
        if (lineEnd == end) {
            ++file.lineNumber; // the file's last line, with no line end
            return true;
        }
        cursor = lineEnd;
    }
    return true;
}

// A line longer than 255 bytes whose end is not in yet: outside wholeLine
// its first 255 bytes are all that is matched, so it is matched now and its
// rest passed over.  False when the scan is to end.
bool MatchScanner::takeLongLine(File& file) const
{
    if (rules_.wholeLine || file.passingLine || file.fill - file.pos <= kLineMax)
        return true;
    file.passingLine = true;
    return testLine(file, file.pos, file.pos + kLineMax);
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
    std::size_t start = match.begin - (kLineMax - m) / 2;
    while (start < match.begin && !isCharacterBoundary(line, start, rules_.utf8))
        ++start;
    std::size_t size = std::min(kLineMax, line.size() - start);
    if (size == kLineMax)
        while (start + size > match.begin + m && !isCharacterBoundary(line, start + size, rules_.utf8))
            --size;
    return line.substr(start, size);
}

// Reads `size` bytes into `into` unless the file ends first, so that a
// short read of the host does not end a scan; the bytes read, or kStopped
// when the sink stopped the scan.
static std::size_t readFully(const MatchScanner::ReadBlock& read, HitSink& sink, char* into, std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        const std::size_t n = sink.mayRead() ? read(into + got, size - got) : LineReader::kStopped;
        if (n == LineReader::kStopped)
            return n;
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

bool MatchScanner::scan(const ReadBlock& read, HitSink& sink)
{
    File file{.buffer = buffer_, .sink = sink};
    for (;;) {
        if (buffer_.size() < file.fill + blockSize_ + kSlack)
            buffer_.resize(file.fill + blockSize_ + kSlack);
        char* into = file.bytes() + file.fill;
        std::size_t got = readFully(read, sink, into, blockSize_);
        if (got == LineReader::kStopped)
            return false;
        file.last = got < blockSize_;
        if (const char* endOfFile = findByte(into, into + got, kEndOfFile)) {
            got = static_cast<std::size_t>(endOfFile - into);
            file.last = true;
        }
        file.fill += got;
        std::memset(file.bytes() + file.fill, 0, kSlack);
        file.nextCr = file.nextLf = File::kUnknown;

        if (file.passingLine) {
            const std::size_t lineEnd = lineEndFrom(file, file.pos, file.fill);
            const bool endKnown = lineEnd < file.fill
                && (file.last || lineEnd + 1 < file.fill || file.bytes()[lineEnd] != kCarriageReturn);
            if (endKnown) {
                file.pos = afterLineEnd(file, lineEnd);
                ++file.lineNumber;
                file.passingLine = false;
            } else {
                file.pos = lineEnd; // the rest of the line is dropped; a CR at the end is kept
            }
        }
        if (!file.passingLine) {
            const std::size_t end = completeLinesEnd(file);
            if (!(prefilter_ ? searchCandidates(file, end) : searchLines(file, end)))
                return false;
            file.pos = end;
            if (!takeLongLine(file))
                return false;
        }
        if (file.last)
            return true;
        std::memmove(file.bytes(), file.bytes() + file.pos, file.fill - file.pos);
        file.fill -= file.pos;
        file.base += file.pos;
        file.pos = 0;
    }
}

} // namespace merivand
