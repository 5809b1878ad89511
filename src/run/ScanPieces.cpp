#include "run/RunScope.h"

#include "platform/Errors.h"
#include "platform/TextBytes.h"
#include "run/FilePieces.h"
#include "run/SearchSource.h"
#include "scan/LineEndCount.h"
#include "scan/PieceScan.h"

#include <cstring>
#include <optional>

#include <unistd.h>

namespace merivand {

namespace {

// The bytes of one piece of the file for its scan, from its start to the
// start of the next piece that has one, found on the way (FilePieces.h):
// read at their offsets, their line ends counted, and cut at a 0x1A, where
// the file's text ends (the scan takes that for the file's end, as it would
// the 0x1A).
class PieceBytes {
public:
    PieceBytes(const FilePieces& pieces, std::size_t piece, std::uint64_t start, const ReadAt& readAt,
        std::atomic<std::uint64_t>& bytesRead)
        : pieces_(pieces), readAt_(readAt), at_(start), next_(piece + 1), count_(pieces.anyLineEnd()),
          bytesRead_(bytesRead)
    {
        lookOnTo(next_);
    }

    std::size_t read(char* into, std::size_t size)
    {
        while (!endFound_ && at_ >= end_)
            findEnd();
        if (endsText_ || at_ >= end_)
            return 0;
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(size, end_ - at_));
        std::size_t got = readAt_(at_, into, want);
        bytesRead_.fetch_add(got, std::memory_order_relaxed);
        endsText_ = got == 0; // shorter than it was when opened
        if (const void* stop = std::memchr(into, kEndOfFile, got)) {
            got = static_cast<std::size_t>(static_cast<const char*>(stop) - into);
            endsText_ = true;
        }
        count_.add(into, got);
        at_ += got;
        return got;
    }

    PieceScan::PieceEnd end(bool stopped) const { return {count_.count(), endsText_, stopped}; }

private:
    // Reads freely up to the byte in front of piece `next`'s nominal start,
    // which may end the line its start follows.
    void lookOnTo(std::size_t next)
    {
        if (next < pieces_.count()) {
            end_ = pieces_.nominalStart(next) - 1;
        } else {
            end_ = pieces_.limit();
            endFound_ = true;
        }
    }
    // At the byte in front of the next piece's nominal start: this piece
    // ends where that one begins, or reads on to the one after.
    void findEnd()
    {
        if (const std::optional<std::uint64_t> next = pieces_.start(next_, readAt_)) {
            end_ = *next;
            endFound_ = true;
            return;
        }
        lookOnTo(++next_);
    }

    const FilePieces& pieces_;
    const ReadAt& readAt_;
    std::uint64_t at_;
    std::size_t next_;       // the next piece whose start may end this one
    std::uint64_t end_ = 0;  // read up to here, then look for that start
    bool endFound_ = false;  // end_ is this piece's end
    bool endsText_ = false;
    LineEndCount count_;
    std::atomic<std::uint64_t>& bytesRead_;
};

// The file scanned, as the thread that scans a piece reads it: the file
// itself on the thread that opened it, a description of its own on any
// other (the workers hold tables of descriptors of their own).
class PieceFile {
public:
    PieceFile(const HostFile& file, long owner)
        : file_(currentThread() == owner ? &file : &own_.emplace(file.sameFileFor(owner)))
    {
    }
    const HostFile& file() const { return *file_; }
    // Its bytes at their offsets, through the search source.
    ReadAt readAt() const
    {
        return [this](std::uint64_t offset, char* into, std::size_t size) {
            try {
                return SearchSource::current().readAt(*file_, offset, into, size);
            } catch (const EInOutError& error) {
                throw EReadFailed(error);
            }
        };
    }

    static long currentThread() { return static_cast<long>(::gettid()); }

private:
    std::optional<HostFile> own_;
    const HostFile* file_;
};

} // namespace

bool splitsFile(const HostFile& file)
{
    const std::uint64_t pieceBytes = PieceSize::current().bytes();
    return SearchSource::current().readsAtOffsets() && file.readLimit() != UINT64_MAX
        && file.readLimit() / 2 >= pieceBytes;
}

namespace {

// Whether the other threads reach the file through its descriptor in the
// table of thread `owner` (not where the host has no such way).
bool helpersReach(const HostFile& file, long owner)
{
    try {
        file.sameFileFor(owner);
        return true;
    } catch (const EInOutError&) {
        return false;
    }
}

} // namespace

FileScanner::Outcome scanInPieces(const FileSplit& split, FileScanner& scanner, const HostFile& file,
    const FileScanner::ReadBlock& read, HitSink& sink, std::atomic<std::uint64_t>& bytesRead)
{
    const FileScanner::Start start = scanner.start(read, sink);
    if (start.outcome != FileScanner::Outcome::Scanned)
        return start.outcome;
    if (start.throughUtf8)
        return scanner.rest(start, read, sink);
    const FilePieces filePieces(start.firstByte, file.readLimit(), PieceSize::current().bytes(), split.anyLineEnd);
    const long owner = PieceFile::currentThread();
    if (filePieces.count() < 2 || !helpersReach(file, owner))
        return scanner.rest(start, read, sink);
    PieceScan pieces(filePieces.count(), [&](unsigned worker, std::size_t piece, HitSink& pieceSink) {
        const PieceFile pieceFile(file, owner);
        const ReadAt readAt = pieceFile.readAt();
        const std::optional<std::uint64_t> begin = filePieces.start(piece, readAt);
        if (!begin)
            return PieceScan::PieceEnd{};
        PieceBytes bytes(filePieces, piece, *begin, readAt, bytesRead);
        const FileScanner::Outcome outcome = split.scannerOf(worker).piece(
            start, *begin, [&](char* into, std::size_t size) { return bytes.read(into, size); }, pieceSink);
        return bytes.end(outcome == FileScanner::Outcome::Stopped);
    });
    return pieces.run(split.board, split.worker, sink, &scanner.spans()) ? FileScanner::Outcome::Scanned
                                                                          : FileScanner::Outcome::Stopped;
}

} // namespace merivand
