#include "scan/LineReader.h"

#include "platform/CharacterBytes.h"
#include "scan/CharacterBoundary.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>

namespace merivand {

namespace {

const char* findByte(const char* begin, const char* end, char byte)
{
    return begin < end ? static_cast<const char*>(std::memchr(begin, byte, static_cast<std::size_t>(end - begin)))
                       : nullptr;
}

const char* findLastByte(const char* begin, const char* end, char byte)
{
    return begin < end ? static_cast<const char*>(::memrchr(begin, byte, static_cast<std::size_t>(end - begin)))
                       : nullptr;
}

} // namespace

LineReader::LineReader(const SearchRules& rules, std::size_t blockSize, Holding holding)
    : rules_(rules), blockSize_(std::max<std::size_t>(blockSize, 1)),
      holdsLines_(holding == Holding::Lines && rules.wholeLine)
{
}

void LineReader::checkInvariants() const
{
    assert(fill_ + 1 <= buffer_.size());
    assert(tested_ <= fill_ && end_ <= fill_);
    assert(!last_ || end_ == fill_);
    assert(lineStart_ <= scanned_ && scanned_ <= base_ + fill_);
    assert(lineEnds_ >= 0);
    assert(lineStart_ >= base_ || head_.size() <= kLineMax);
}

void LineReader::start(ReadBlock read, std::uint64_t offset)
{
    // One byte more than a block and the carry: the byte after the bytes
    // read is looked at to tell a CR LF.  A buffer the file before grew
    // (a line held whole across two blocks) is kept up to a few blocks, or
    // every file of long lines would grow it anew; one grown past that, for
    // a line of megabytes, is let go.
    const std::size_t wanted = kCarry + blockSize_ + 1;
    if (buffer_.size() < wanted || buffer_.size() > 4 * wanted)
        std::vector<char>(wanted, '\0').swap(buffer_);
    read_ = std::move(read);
    bytes_ = buffer_.data();
    fill_ = tested_ = end_ = 0;
    base_ = lineStart_ = scanned_ = offset;
    clearLineEnd_ = kNoOffset;
    last_ = false;
    lineEnds_ = 0;
    head_.clear();
    lineDone_ = false;
    oddLeadsBeforeBase_ = false;
    testAgain_ = false;
    stopped_ = false;
    lineFeedMayFollow_ = false;
    bytes_[0] = '\0';
}

bool LineReader::isLineEnd(char byte) const
{
    return byte == kCarriageReturn || (rules_.anyLineEnd && byte == kLineFeed);
}

// The first line end in [begin, end), or nullptr.  With anyLineEnd it
// looks on in windows that double, as a file mostly holds one kind of line
// end and the other would be looked for to its end.
const char* LineReader::findLineEnd(const char* begin, const char* end) const
{
    if (!rules_.anyLineEnd)
        return findByte(begin, end, kCarriageReturn);
    std::size_t window = kLookBack;
    for (const char* from = begin; from < end; window *= 2) {
        const char* to = from + std::min<std::size_t>(window, static_cast<std::size_t>(end - from));
        const char* lf = findByte(from, to, kLineFeed);
        if (const char* cr = findByte(from, lf ? lf : to, kCarriageReturn))
            return cr;
        if (lf)
            return lf;
        from = to;
    }
    return nullptr;
}

// The last line end in [begin, end), or nullptr.  With anyLineEnd it looks
// back in windows that double, as a line end is mostly near in text.
const char* LineReader::lastLineEnd(const char* begin, const char* end) const
{
    if (!rules_.anyLineEnd)
        return findLastByte(begin, end, kCarriageReturn);
    std::size_t window = kLookBack;
    for (const char* to = end; to > begin; window *= 2) {
        const char* from = to - std::min<std::size_t>(window, static_cast<std::size_t>(to - begin));
        const char* cr = findLastByte(from, to, kCarriageReturn);
        const char* lf = findLastByte(from, to, kLineFeed);
        if (cr || lf)
            return std::max(cr ? cr : from, lf ? lf : from);
        to = from;
    }
    return nullptr;
}

// The first `size` bytes from `from`, cut at a line end or a 0x1A.
std::string_view LineReader::cutAtLineEnd(const char* from, std::size_t size) const
{
    const char* end = from + size;
    if (const char* lineEnd = findLineEnd(from, end))
        end = lineEnd;
    if (const char* stop = findByte(from, end, kEndOfFile))
        end = stop;
    return std::string_view(from, static_cast<std::size_t>(end - from));
}

// --- Line by line.

// Makes at least one unread byte available, unless the file has no more.
bool LineReader::fetch()
{
    if (tested_ < fill_)
        return true;
    if (last_)
        return false;
    base_ += fill_;
    tested_ = fill_ = end_ = 0;
    const std::size_t got = read_(bytes_, blockSize_);
    if (got == 0 || got == kStopped) {
        stopped_ = got == kStopped;
        last_ = true;
        return false;
    }
    fill_ = got;
    bytes_[fill_] = '\0';
    return true;
}

bool LineReader::atEnd()
{
    return !fetch() || bytes_[tested_] == kEndOfFile;
}

std::string LineReader::readLine()
{
    std::string line;
    readLine(line);
    return line;
}

void LineReader::readLine(std::string& line)
{
    const std::size_t keepMax = rules_.wholeLine ? std::string::npos : kLineMax;
    line.clear();
    while (fetch()) {
        const char* begin = bytes_ + tested_;
        const char* end = bytes_ + fill_;
        const char* stop = findLineEnd(begin, end);
        if (stop == nullptr)
            stop = end;
        if (const char* endOfFile = findByte(begin, stop, kEndOfFile))
            stop = endOfFile;
        // Bytes past the first 255 of a line are skipped, not kept.
        const auto size = static_cast<std::size_t>(stop - begin);
        line.append(begin, std::min(size, keepMax - line.size()));
        tested_ += size;
        if (stop == end)
            continue;
        if (*stop == kEndOfFile)
            break; // the line ends in front of it; the file ends there too
        ++tested_; // the CR, or an LF alone
        if (*stop == kCarriageReturn && fetch() && bytes_[tested_] == kLineFeed)
            ++tested_;
        ++lineEnds_;
        break;
    }
    lineStart_ = scanned_ = base_ + tested_;
}

LineReader::Stretch LineReader::cutOn()
{
    for (;;) {
        if (!fetch())
            return {.bytes = {}, .offset = base_ + tested_, .stop = Stretch::Stop::FileEnd};
        if (!lineFeedMayFollow_)
            break;
        // The last line ended at a CR at the end of the bytes fetched before.
        lineFeedMayFollow_ = false;
        if (bytes_[tested_] != kLineFeed)
            break;
        ++tested_;
    }
    const char* begin = bytes_ + tested_;
    const char* end = bytes_ + fill_;
    const char* stop = findLineEnd(begin, end);
    const std::uint64_t offset = base_ + tested_;
    if (const char* endOfFile = findByte(begin, stop ? stop : end, kEndOfFile)) {
        tested_ = fill_;
        last_ = true; // the file ends in front of it
        return {.bytes = std::string_view(begin, static_cast<std::size_t>(endOfFile - begin)),
            .offset = offset,
            .stop = Stretch::Stop::FileEnd};
    }
    if (stop == nullptr) {
        tested_ = fill_;
        return {.bytes = std::string_view(begin, static_cast<std::size_t>(end - begin)),
            .offset = offset,
            .stop = Stretch::Stop::Fetched};
    }
    tested_ = static_cast<std::size_t>(stop - bytes_) + 1;
    if (*stop == kCarriageReturn) {
        if (tested_ < fill_)
            tested_ += bytes_[tested_] == kLineFeed ? 1 : 0;
        else
            lineFeedMayFollow_ = true;
    }
    ++lineEnds_;
    return {.bytes = std::string_view(begin, static_cast<std::size_t>(stop - begin)),
        .offset = offset,
        .stop = Stretch::Stop::LineEnd};
}

// --- Block by block.

// Reads `size` bytes into `into` unless the file ends first, so that a
// short read of the host does not end a scan; the bytes read, or kStopped.
std::size_t LineReader::readFully(char* into, std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        const std::size_t n = read_(into + got, size - got);
        if (n == kStopped)
            return kStopped;
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

bool LineReader::nextBlock()
{
    if (last_)
        return false;
    if (!testAgain_)
        tested_ = std::max(tested_, end_);
    testAgain_ = false;
    retire();
    if (buffer_.size() < fill_ + blockSize_ + 1) {
        buffer_.resize(std::max(fill_ + blockSize_ + 1, 2 * buffer_.size()));
        bytes_ = buffer_.data();
    }
    const std::size_t got = readFully(bytes_ + fill_, blockSize_);
    if (got == kStopped) {
        stopped_ = true;
        return false;
    }
    last_ = got < blockSize_;
    fill_ += got;
    bytes_[fill_] = '\0';
    // Until the end of the file, the last 255 bytes wait for the next
    // block: a hit there may need line bytes that are not read yet.
    end_ = last_ ? fill_ : (fill_ > kLineMax ? fill_ - kLineMax : 0);
    checkInvariants();
    return true;
}

// Drops what lies in front of the carry, keeping the line the scan is in
// known: its start and its first bytes, and the characters in front.
void LineReader::retire()
{
    std::size_t drop = std::min(tested_, end_ > kLookBack ? end_ - kLookBack : 0);
    if (drop == 0)
        return;
    moveToLineOf(drop);
    if (holdsLines_)
        drop = std::min<std::size_t>(drop, static_cast<std::size_t>(lineStart_ - base_));
    if (drop == 0)
        return;
    // Without wholeLine a candidate left in the buffer lies past the first
    // 255 bytes of a line begun in front of it: no hit needs the head.  Only
    // the character test and the pieces of whole lines ask for boundaries.
    if (rules_.wholeLine && lineStart_ >= base_ && lineStart_ < base_ + drop) {
        const auto start = static_cast<std::size_t>(lineStart_ - base_);
        head_.assign(bytes_ + start, std::min(fill_, start + kLineMax) - start);
    }
    if (!rules_.encoding.searchesUtf8() && (rules_.wholeLine || rules_.wholeCharacters || rules_.wholeWord))
        oddLeadsBeforeBase_ = !isBoundary(drop);
    std::memmove(bytes_, bytes_ + drop, fill_ - drop);
    fill_ -= drop;
    tested_ -= drop;
    end_ -= drop;
    base_ += drop;
    checkInvariants();
}

std::size_t LineReader::searchEnd(std::size_t reach) const
{
    if (!last_)
        return end_;
    return fill_ >= reach ? fill_ - reach + 1 : 0;
}

void LineReader::pass(std::size_t to, std::size_t lineEnds)
{
    assert(to >= tested_ && to <= fill_);
    tested_ = to;
    lineEnds_ += static_cast<std::int64_t>(lineEnds);
}

void LineReader::endFileAt(std::size_t at)
{
    assert(at >= tested_ && at <= fill_);
    fill_ = end_ = tested_ = at;
    scanned_ = std::min(scanned_, base_ + at);
    lineStart_ = std::min(lineStart_, scanned_);
    last_ = true;
    checkInvariants();
}

void LineReader::moveToLineOf(std::size_t at)
{
    const auto from = static_cast<std::size_t>(scanned_ - base_);
    if (from >= at)
        return;
    if (const char* lineEnd = lastLineEnd(bytes_ + from, bytes_ + at)) {
        std::size_t start = static_cast<std::size_t>(lineEnd - bytes_) + 1;
        if (*lineEnd == kCarriageReturn && start < fill_ && bytes_[start] == kLineFeed)
            ++start;
        lineStart_ = base_ + start;
        scanned_ = base_ + std::max(start, at);
        lineDone_ = false;
        return;
    }
    scanned_ = base_ + at;
}

std::string_view LineReader::hitLine(std::size_t at, std::size_t size) const
{
    if (inLineHead(at, size)) {
        if (lineStart_ < base_)
            return cutAtLineEnd(head_.data(), head_.size());
        const auto start = static_cast<std::size_t>(lineStart_ - base_);
        return cutAtLineEnd(bytes_ + start, std::min(fill_, start + kLineMax) - start);
    }
    // The match in the middle, the piece's ends moved onto character
    // boundaries, inwards.
    std::size_t start = at - (kLineMax - size) / 2;
    while (start < at && !isBoundary(start))
        ++start;
    std::string_view piece = cutAtLineEnd(bytes_ + start, std::min(fill_, start + kLineMax) - start);
    std::size_t pieceSize = piece.size();
    if (pieceSize == kLineMax)
        while (start + pieceSize > at + size && !isBoundary(start + pieceSize))
            --pieceSize;
    return piece.substr(0, pieceSize);
}

// The rest of a line searchedLine() handed out whole is known: its end,
// and that it holds no 0x1A.  Else the line's end is looked for from where
// it is known to lie no nearer (scanned), and a 0x1A in front of it.
void LineReader::skipRestOfLine()
{
    const char* from = bytes_ + tested_;
    const char* to = bytes_ + fill_;
    const bool clear = clearLineEnd_ == scanned_ && scanned_ >= base_ + tested_;
    const char* skipEnd = clear ? bytes_ + (scanned_ - base_) : nullptr;
    if (!clear) {
        const char* lineEnd = findLineEnd(std::max(from, static_cast<const char*>(bytes_ + (scanned_ - base_))), to);
        skipEnd = lineEnd ? lineEnd : to;
    }
    if (const char* stop = clear ? nullptr : findByte(from, skipEnd, kEndOfFile)) {
        endFileAt(static_cast<std::size_t>(stop - bytes_));
        return;
    }
    tested_ = static_cast<std::size_t>(skipEnd - bytes_);
    scanned_ = std::max(scanned_, base_ + tested_);
    lineDone_ = true;
}

std::optional<std::string_view> LineReader::searchedLine(std::size_t at)
{
    const auto start = static_cast<std::size_t>(lineStart_ - base_);
    assert(lineStart_ >= base_ && start <= at);
    if (!rules_.wholeLine)
        return cutAtLineEnd(bytes_ + start, std::min(fill_, start + kLineMax) - start);
    const auto from = std::max(at, static_cast<std::size_t>(scanned_ - base_));
    const char* end = findLineEnd(bytes_ + from, bytes_ + fill_);
    if (end == nullptr) {
        scanned_ = base_ + fill_;
        if (!last_)
            return std::nullopt;
        end = bytes_ + fill_;
    }
    scanned_ = base_ + static_cast<std::size_t>(end - bytes_);
    const char* stop = findByte(bytes_ + start, end, kEndOfFile);
    if (!stop)
        clearLineEnd_ = scanned_;
    return std::string_view(bytes_ + start, static_cast<std::size_t>((stop ? stop : end) - (bytes_ + start)));
}

void LineReader::testAgainAt(std::size_t at)
{
    assert(at >= tested_);
    tested_ = at;
    testAgain_ = true;
}

bool LineReader::isBoundary(std::size_t at) const
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(bytes_);
    if (rules_.encoding.searchesUtf8())
        return isUtf8Boundary(bytes, bytes + at, bytes + fill_);
    std::size_t leads = 0;
    std::size_t i = at;
    while (i > 0 && isShiftJisLeadByte(bytes[i - 1])) {
        --i;
        ++leads;
    }
    bool odd = leads % 2 == 1;
    if (i == 0 && oddLeadsBeforeBase_)
        odd = !odd;
    return !odd;
}

} // namespace merivand
