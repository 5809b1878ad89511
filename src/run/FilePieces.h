#pragma once

#include "platform/Seam.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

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

// Where the pieces of a file's text, bytes [first, limit), begin: at
// `first`, then at the first line start at or after each further multiple
// of `pieceBytes` from `first` (as the line reader cuts lines: after a CR,
// after the LF of a CR LF, with anyLineEnd after an LF alone), where one
// lies within kPieceStartReach and before the limit; in increasing order.
// A read that fails throws.
std::vector<std::uint64_t> pieceStarts(
    const ReadAt& readAt, std::uint64_t first, std::uint64_t limit, std::uint64_t pieceBytes, bool anyLineEnd);

} // namespace merivand
