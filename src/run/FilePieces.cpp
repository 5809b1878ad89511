/*
 * Divides a byte range of a file into pieces that begin at line starts. The constructor fixes the
 * piece count from the sizes alone, and start() then moves a piece's nominal offset forward to the
 * next line start, reading through the caller's ReadAt. A piece with no line start within reach
 * has no start, so callers must handle an empty result.
 */
#include "run/FilePieces.h"

#include "platform/TextBytes.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace merivand {

namespace {

// The first read of a look for a line start; reads double from there.
constexpr std::size_t kFirstLook = 4096;

Seam<const PieceSize>& sizeSeam()
{
    static const PieceSize real(PieceSize::kDefaultBytes);
    static Seam<const PieceSize> seam(real);
    return seam;
}

// The first line start after `from` (> 0) and at most kPieceStartReach
// past it, before `limit`.  Looks from the byte in front of `from`, which
// may end a line.
std::optional<std::uint64_t> lineStartFrom(
    const ReadAt& readAt, std::uint64_t from, std::uint64_t limit, bool anyLineEnd)
{
    const std::uint64_t at = from - 1;
    const std::uint64_t reachEnd = std::min(limit, from + kPieceStartReach);
    std::string bytes;
    for (std::size_t want = kFirstLook; at + bytes.size() < reachEnd; want *= 2) {
        const std::size_t done = bytes.size();
        // The one byte extra shows what follows a line end at the edge of the look, which tells CR
        // LF from a lone CR.
        bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(reachEnd - at, want)) + 1);
        const std::size_t got = readAt(at + done, bytes.data() + done, bytes.size() - done);
        bytes.resize(done + got);
        // Searching resumes one byte back, since a line end that was the last byte read could not
        // be judged without its successor.
        const auto end = bytes.find_first_of(anyLineEnd ? std::string{kCarriageReturn, kLineFeed}
                                                        : std::string{kCarriageReturn},
            done == 0 ? 0 : done - 1);
        if (end != std::string::npos && end + 1 < bytes.size()) {
            const bool crLf = bytes[end] == kCarriageReturn && bytes[end + 1] == kLineFeed;
            // With `from` 100, CR at 103 and LF at 104, `at` is 99 and `end` is 4, so the line
            // starts at 105.
            const std::uint64_t start = at + end + 1 + (crLf ? 1 : 0);
            return start < limit ? std::optional(start) : std::nullopt;
        }
        if (got == 0)
            break;
    }
    return std::nullopt;
}

} // namespace

const PieceSize& PieceSize::current()
{
    return sizeSeam().current();
}

ScopedPieceSize::ScopedPieceSize(std::uint64_t bytes) : size_(bytes), scope_(sizeSeam(), size_)
{
}

// The clamps rule out a negative range and a division by zero. The count rounds up: 100 bytes in
// pieces of 40 make 3, and an empty range still has piece 0.
FilePieces::FilePieces(std::uint64_t first, std::uint64_t limit, std::uint64_t pieceBytes, bool anyLineEnd)
    : first_(first), limit_(std::max(first, limit)), pieceBytes_(std::max<std::uint64_t>(pieceBytes, 1)),
      anyLineEnd_(anyLineEnd),
      count_(static_cast<std::size_t>(std::max<std::uint64_t>(1, (limit_ - first_ + pieceBytes_ - 1) / pieceBytes_)))
{
}

std::optional<std::uint64_t> FilePieces::start(std::size_t piece, const ReadAt& readAt) const
{
    if (piece == 0)
        return first_;
    // Neighbouring pieces can share a start: with pieces of 40 bytes from 0 and a line filling
    // bytes 30 to 129, pieces 1 and 2 both look ahead to 130, if the reach and the limit allow it.
    return lineStartFrom(readAt, first_ + piece * pieceBytes_, limit_, anyLineEnd_);
}

} // namespace merivand
