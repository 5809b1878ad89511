#pragma once

#include "scan/HitSink.h"
#include "scan/SharedWork.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace merivand {

class WorkBoard;

// One large file scanned in pieces on several workers, its hits handed on
// in file order with their line numbers counted from the file's first line,
// as if one worker had scanned it from its first byte to its last.
//
// The pieces begin at line starts, in file order.  The worker that scans
// the file (its owner) offers them on the ordered scan's WorkBoard and goes
// through them in order: a piece no helper has taken it scans itself; of
// one a helper took, it hands on what the helper found.  A helper keeps its
// piece's hits (their lines, and their numbers within the piece) until the
// owner takes them, up to `heldBytes`, then waits for the owner.  Each
// piece's scan tells how many line ends it read and whether the file's
// text ended in it (at a 0x1A, or the file was shorter than when it was
// opened): the pieces after such a piece give nothing.  A piece that fails
// has the hits found before the failure handed on, then its error leaves
// run() (a pattern's work exceeded with the line's number in the file).
class PieceScan final : public SharedWork {
public:
    static constexpr std::size_t kDefaultHeldBytes = 512 * 1024;

    struct PieceEnd {
        std::int64_t lineEnds = 0; // read in the piece, up to where its text ended
        bool endsText = false;
        bool stopped = false; // the sink stopped the scan
    };
    // Scans piece `piece` on worker `worker` into `sink`, its hits numbered
    // from 1 at the piece's first line and its spans found from the line,
    // asking the sink before each read.  Throws what the scan throws.
    using ScanPiece = std::function<PieceEnd(unsigned worker, std::size_t piece, HitSink& sink)>;

    PieceScan(std::size_t pieces, ScanPiece scanPiece, std::size_t heldBytes = kDefaultHeldBytes);
    ~PieceScan() override;
    PieceScan(const PieceScan&) = delete;
    PieceScan& operator=(const PieceScan&) = delete;

    // On the owner, worker `worker`: scans the file into `sink` with the
    // help of the workers of `board`, the spans of a helper's hits found by
    // `spans` (the owner's own; none: no spans).  False when the sink
    // stopped the scan.
    bool run(WorkBoard& board, unsigned worker, HitSink& sink, SpanSource* spans);

    bool hasPart() const override;
    bool takePart(unsigned worker) override;

private:
    // Hits of a helper's piece, formed as they came: their lines one after
    // the other, and for each its number, offset and where its line ends.
    struct Held {
        struct Entry {
            std::int64_t lineNumber;
            std::uint64_t lineOffset;
            std::size_t lineEnd;
        };
        std::string lines;
        std::vector<Entry> entries;
        std::size_t bytes() const { return lines.capacity() + entries.capacity() * sizeof(Entry); }
    };
    struct Piece {
        std::vector<Held> found; // not yet taken by the owner
        std::size_t held = 0;    // bytes in `found`
        bool done = false;
        PieceEnd end;
        std::exception_ptr failure;
    };
    class HelperSink;
    class OwnSink;

    bool claim(std::size_t piece);
    std::size_t claimNext();
    PieceEnd scanOwn(unsigned worker, std::size_t piece, HitSink& sink, std::int64_t base);
    bool handOnHelped(std::size_t piece, HitSink& sink, SpanSource* spans, std::int64_t base, PieceEnd& end);
    bool handOn(const std::vector<Held>& taken, HitSink& sink, SpanSource* spans, std::int64_t base);
    void post(std::size_t piece, Held&& held);
    void finish(std::size_t piece, Held&& held, const PieceEnd& end, std::exception_ptr failure);
    void cancel();

    const ScanPiece scanPiece_;
    const std::size_t heldBytes_;
    std::vector<Piece> pieces_;
    std::atomic<std::size_t> next_{0}; // the first piece nobody has taken
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    std::condition_variable news_; // a helper posted hits or ended its piece
    std::condition_variable room_; // the owner took hits, or the scan was given up
};

} // namespace merivand
