#include "viewer/FileLines.h"

#include "platform/Errors.h"
#include "platform/StartThread.h"
#include "scan/LineReader.h"
#include "scan/TextRules.h"
#include "viewer/DecodedLines.h"
#include "viewer/ViewerLoad.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace merivand {

namespace {

// How far a line read again is read at once: a short line whole.
constexpr std::size_t kRereadBlock = 64 * 1024;

} // namespace

// The finder's index of the lines the reader cuts, as a text channel cuts
// them (LineReader): a line is counted when its line end has been read,
// or at the end of the file when it holds any byte.
struct FileLines::Found {
    Found(const SearchRules& r, const Tuning& t, std::uint64_t k, std::uint64_t first)
        : rules(r), tuning(t), keepMax(k), lineStart(first), lastCheckpoint{0, first}
    {
    }

    const SearchRules& rules;
    const Tuning& tuning;
    std::uint64_t keepMax;

    std::int64_t line = 0;           // lines counted
    std::uint64_t lineStart;         // where the line being read starts
    std::optional<std::uint64_t> nul; // its first 0x00 byte, if among the bytes kept
    bool inLine = false;              // a line has begun and not ended
    Checkpoint lastCheckpoint;
    std::int64_t longest = -1;
    std::uint64_t longestLength = 0;
    std::vector<Checkpoint> checkpoints; // found in this block, not yet published
    std::vector<LongLine> longLines;

    void endLine(std::uint64_t end)
    {
        const std::uint64_t length = end - lineStart;
        const std::uint64_t kept = std::min({length, nul ? *nul - lineStart : length, keepMax});
        if (longest < 0 || kept > longestLength) {
            longest = line;
            longestLength = kept;
        }
        if (length > tuning.longLineBytes)
            longLines.push_back({line, lineStart, kept});
        ++line;
    }

    void beginLine(std::uint64_t start)
    {
        lineStart = start;
        nul.reset();
        if (line - lastCheckpoint.line >= tuning.checkpointLines
            || start - lastCheckpoint.offset >= tuning.checkpointBytes) {
            lastCheckpoint = {line, start};
            checkpoints.push_back(lastCheckpoint);
        }
    }

    // Notes the line's first 0x00 byte in [p, stop), if it falls among the
    // bytes kept of the line.
    void findNul(const char* p, const char* stop, std::uint64_t atP)
    {
        if (nul || atP - lineStart >= keepMax)
            return;
        const std::uint64_t room = keepMax - (atP - lineStart);
        const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(room, stop - p));
        if (const void* found = std::memchr(p, '\0', length))
            nul = atP + static_cast<std::uint64_t>(static_cast<const char*>(found) - p);
    }

    // Whether the line being read has begun with a byte of its own by
    // byte `read`: a text channel would read it.
    bool lineBegun(std::uint64_t read) const { return inLine && read > lineStart; }

    // Takes the next stretch the reader cut.
    void take(const LineReader::Stretch& stretch)
    {
        using Stop = LineReader::Stretch::Stop;
        const std::uint64_t end = stretch.offset + stretch.bytes.size();
        if (!inLine && (stretch.stop == Stop::LineEnd || !stretch.bytes.empty())) {
            beginLine(stretch.offset);
            inLine = true;
        }
        if (!stretch.bytes.empty())
            findNul(stretch.bytes.data(), stretch.bytes.data() + stretch.bytes.size(), stretch.offset);
        if (stretch.stop != Stop::Fetched && inLine && (stretch.stop == Stop::LineEnd || end > lineStart)) {
            endLine(end);
            inLine = false;
        }
    }
};

FileLines::FileLines(HostFile file, const SearchRules& rules, Tuning tuning)
    : file_(std::move(file)), version_(versionOf(file_)), rules_(rules), tuning_(tuning), limit_(file_.readLimit())
{
    if (rules_.detectEncoding) {
        const Detection detection = detectEncodingOf(file_);
        encoding_ = detection.encoding;
        first_ = detection.byteOrderMark;
        // ISO-2022-JP too: its characters depend on the escapes before them.
        if (encoding_ == FileEncoding::Utf16Le || encoding_ == FileEncoding::Utf16Be
            || encoding_ == FileEncoding::Iso2022Jp) {
            text_ = std::make_unique<Utf8Text>(file_.fd(), encoding_, first_, limit_);
            first_ = 0;
        }
    }
    checkpoints_.push_back({0, first_});
}

FileLines::~FileLines()
{
    stop_ = true;
    if (finder_.joinable())
        finder_.join();
}

FileLines::Version FileLines::versionOf(const HostFile& file)
{
    struct stat st {};
    if (::fstat(file.fd(), &st) != 0)
        return {};
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino), st.st_size,
            st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

bool FileLines::readsAs(const HostFile& file, const SearchRules& rules) const
{
    const Version version = versionOf(file);
    return version.length >= 0 && version == version_ && rules == rules_ && file.readLimit() == limit_;
}

void FileLines::start()
{
    finder_ = startThread([this] { findLines(); });
}

std::uint64_t FileLines::keepMax() const
{
    return rules_.wholeLine ? UINT64_MAX : kLineMax;
}

// The most bytes kept of a line that is not long.
std::size_t FileLines::shortLineMax() const
{
    return static_cast<std::size_t>(std::min<std::uint64_t>(keepMax(), tuning_.longLineBytes));
}

// Whatever the finder meets, memory running out included, ends the finding
// and is kept for rethrowFailure(); the lines found before it stay.
void FileLines::findLines() noexcept
{
    std::exception_ptr failure;
    try {
        findAll();
        return;
    } catch (const std::bad_alloc&) {
        failure = outOfMemory();
    } catch (...) {
        failure = std::current_exception();
    }
    const std::lock_guard lock(mutex_);
    failure_ = failure;
    complete_ = true;
    changed_.notify_all();
}

// Memory that ran out on this thread is reported where the lines are
// shown, as the viewer's.
std::exception_ptr FileLines::outOfMemory() noexcept
{
    try {
        return std::make_exception_ptr(EOutOfMemory(viewingActivity()));
    } catch (...) {
        return std::current_exception();
    }
}

void FileLines::findAll()
{
    Found found{rules_, tuning_, keepMax(), first_};
    LineReader reader(rules_, tuning_.blockSize);
    std::uint64_t next = first_;
    reader.start([&](char* into, std::size_t size) {
        const std::size_t got = readNext(into, size, next);
        next += got;
        return got;
    }, first_);
    while (!stop_) {
        const LineReader::Stretch stretch = reader.cutOn();
        found.take(stretch);
        if (stretch.stop == LineReader::Stretch::Stop::FileEnd) {
            publish(found, reader.base() + reader.fill(), true);
            return;
        }
        // The bytes fetched are all cut: what was found goes out.
        if (reader.tested() == reader.fill())
            publish(found, reader.base() + reader.fill(), false);
    }
}

// The finder's next block, the bytes from `offset` on (those read so far):
// 0 at the end; a failing read raises.
std::size_t FileLines::readNext(char* into, std::size_t size, std::uint64_t offset)
{
    if (text_)
        return text_->readNext(into, size);
    for (;;) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, limit_ - offset));
        const ssize_t got = want == 0 ? 0 : ::pread(file_.fd(), into, want, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw inOutErrorForErrno(errno, "");
        return static_cast<std::size_t>(got);
    }
}

void FileLines::publish(Found& found, std::uint64_t read, bool done)
{
    const std::lock_guard lock(mutex_);
    checkpoints_.insert(checkpoints_.end(), found.checkpoints.begin(), found.checkpoints.end());
    longLines_.insert(longLines_.end(), found.longLines.begin(), found.longLines.end());
    found.checkpoints.clear();
    found.longLines.clear();
    lastLineOpen_ = !done && found.lineBegun(read);
    lineCount_ = found.line + (lastLineOpen_ ? 1 : 0);
    longest_ = found.longest;
    bytesRead_ = read;
    complete_ = done;
    changed_.notify_all();
}

void FileLines::waitUntil(const std::function<bool(std::int64_t lines, std::uint64_t bytes)>& enough) const
{
    std::unique_lock lock(mutex_);
    // `enough` is asked first, so that it sees the lines at least once even
    // when they were complete before the wait began.
    changed_.wait(lock, [&] { return enough(lineCount_, bytesRead_) || complete_; });
}

std::int64_t FileLines::lineCount() const
{
    const std::lock_guard lock(mutex_);
    return lineCount_;
}

bool FileLines::lineEnded(std::int64_t line) const
{
    const std::lock_guard lock(mutex_);
    return line < lineCount_ - (lastLineOpen_ ? 1 : 0);
}

bool FileLines::complete() const
{
    const std::lock_guard lock(mutex_);
    return complete_;
}

void FileLines::rethrowFailure() const
{
    const std::lock_guard lock(mutex_);
    if (failure_)
        std::rethrow_exception(failure_);
}

std::int64_t FileLines::longestLine() const
{
    const std::lock_guard lock(mutex_);
    return longest_;
}

std::optional<FileLines::Place> FileLines::place(std::int64_t line) const
{
    Checkpoint from{};
    {
        const std::lock_guard lock(mutex_);
        if (line < 0 || line >= lineCount_)
            return std::nullopt;
        const auto byLine = [](const auto& a, const auto& b) { return a.line < b.line; };
        const auto longLine = std::lower_bound(longLines_.begin(), longLines_.end(), LongLine{line, 0, 0}, byLine);
        if (longLine != longLines_.end() && longLine->line == line)
            return Place{longLine->start, longLine->length};
        from = *(std::upper_bound(checkpoints_.begin(), checkpoints_.end(), Checkpoint{line, 0}, byLine) - 1);
    }
    if (from.line == line)
        return Place{from.offset, std::nullopt};
    if (const std::optional<std::uint64_t> start = startAfter(from, line))
        return Place{*start, std::nullopt};
    return std::nullopt;
}

// Where line `line` starts, counted from a checkpoint before it by the line
// ends in between (a few short lines: no line between a checkpoint and the
// next is long).  Empty when the file no longer reaches that far.
std::optional<std::uint64_t> FileLines::startAfter(const Checkpoint& from, std::int64_t line) const
{
    std::vector<char> block(kRereadBlock);
    std::uint64_t at = from.offset;
    std::int64_t left = line - from.line;
    bool afterCarriageReturn = false;
    for (;;) {
        const std::size_t got = readAt(block.data(), block.size(), at);
        if (got == 0)
            return afterCarriageReturn && left == 0 ? std::optional(at) : std::nullopt;
        for (std::size_t i = 0; i < got; ++i, ++at) {
            const char c = block[i];
            if (afterCarriageReturn) {
                afterCarriageReturn = false;
                if (c == kLineFeed)
                    continue;
            }
            if (left == 0)
                return at;
            if (c == kEndOfFile)
                return std::nullopt;
            if (c == kCarriageReturn) {
                --left;
                afterCarriageReturn = true;
            } else if (c == kLineFeed && rules_.anyLineEnd) {
                --left;
            }
        }
    }
}

std::uint64_t FileLines::lineLength(std::int64_t line) const
{
    const std::optional<Place> at = place(line);
    if (!at)
        return 0;
    if (at->length)
        return *at->length;
    return keptBytes(at->start, 0, shortLineMax()).size();
}

std::string FileLines::lineBytes(std::int64_t line, std::uint64_t from, std::size_t count) const
{
    const std::optional<Place> at = place(line);
    if (!at)
        return {};
    if (at->length) {
        if (from >= *at->length)
            return {};
        return keptBytes(at->start, from, static_cast<std::size_t>(std::min<std::uint64_t>(count, *at->length - from)));
    }
    // A short line is read whole from its start: its first 0x00 byte may
    // lie before `from`.
    const std::string whole = keptBytes(at->start, 0, shortLineMax());
    return from >= whole.size() ? std::string() : whole.substr(static_cast<std::size_t>(from), count);
}

// Up to `count` bytes of the line that starts at `start`, from its byte
// `from` on, as the file holds them now: they end early at a line end or a
// 0x00 byte (the file changed since its lines were found) or at its end.
std::string FileLines::keptBytes(std::uint64_t start, std::uint64_t from, std::size_t count) const
{
    std::string bytes(count, '\0');
    bytes.resize(readAt(bytes.data(), count, start + from));
    const auto ends = [this](char c) {
        return c == kCarriageReturn || c == kEndOfFile || c == '\0' || (rules_.anyLineEnd && c == kLineFeed);
    };
    bytes.erase(std::find_if(bytes.begin(), bytes.end(), ends), bytes.end());
    return bytes;
}

// Reads up to `size` bytes at `offset`, no further than the file's length
// at its open: fewer where the file ends now.  A failing read counts as the
// end: a line read again is drawn, never reported.
std::size_t FileLines::readAt(char* into, std::size_t size, std::uint64_t offset) const
{
    if (text_)
        return text_->readAt(into, size, offset);
    std::size_t done = 0;
    while (done < size && offset + done < limit_) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, limit_ - offset - done));
        const ssize_t got = ::pread(file_.fd(), into + done, want, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

} // namespace merivand
