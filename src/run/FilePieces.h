#pragma once

#include "platform/Seam.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace merivand {

// A large file is scanned in pieces on the run's threads: pieces of about
// bytes() each, for a file of at least two of them (RunScope.h,
// scanInPieces).
class PieceSize {
public:
    static constexpr std::uint64_t kDefaultBytes = 8 << 20;

    explicit PieceSize(std::uint64_t bytes) : bytes_(bytes) {}
    std::uint64_t bytes() const { return bytes_; }

    // The size in use.
    static const PieceSize& current();

private:
    std::uint64_t bytes_;
};

// Cuts files into pieces of `bytes` instead while it lives (tests cut small
// files so).  No run may go on as it comes or goes.
class ScopedPieceSize {
public:
    explicit ScopedPieceSize(std::uint64_t bytes);

private:
    PieceSize size_;
    Seam<const PieceSize>::Scope scope_;
};

// Reads up to `size` bytes from file offset `offset` into `into`; 0 at the
// end.
using ReadAt = std::function<std::size_t(std::uint64_t offset, char* into, std::size_t size)>;

// How far past a piece's nominal start its line start is looked for: a
// line longer than this that goes over it leaves the piece in front
// larger.
constexpr std::uint64_t kPieceStartReach = 64 * 1024;

// The pieces of a file's text, bytes [first, limit): one from each
// multiple of `pieceBytes` from `first` on (its nominal start), beginning
// at `first` for the first, and for each further one at the first line
// start at or after its nominal start (as the line reader cuts lines: after
// a CR, after the LF of a CR LF, with anyLineEnd after an LF alone), where
// one lies within kPieceStartReach and before the limit.  A piece without
// a start is empty; one with a start ends where the next one that has a
// start begins, which its scan finds as it reads on (PieceBytes), so that
// a file of few line ends is read once.  Each start is found from the bytes
// around it alone, by whichever thread asks.
class FilePieces {
public:
    FilePieces(std::uint64_t first, std::uint64_t limit, std::uint64_t pieceBytes, bool anyLineEnd);

    std::size_t count() const { return count_; }
    std::uint64_t limit() const { return limit_; }
    bool anyLineEnd() const { return anyLineEnd_; }
    std::uint64_t nominalStart(std::size_t piece) const { return first_ + piece * pieceBytes_; }
    // Where piece `piece` begins, found with `readAt`; none when it has no
    // start.  A read that fails throws.
    std::optional<std::uint64_t> start(std::size_t piece, const ReadAt& readAt) const;

private:
    std::uint64_t first_;
    std::uint64_t limit_;
    std::uint64_t pieceBytes_;
    bool anyLineEnd_;
    std::size_t count_;
};

} // namespace merivand
