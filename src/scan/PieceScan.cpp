#include "scan/PieceScan.h"

#include "scan/PatternMatcher.h"
#include "scan/WorkBoard.h"

#include <chrono>
#include <utility>

namespace merivand {

namespace {

// A helper hands its hits to its piece in chunks of about this size.
constexpr std::size_t kChunkBytes = 64 * 1024;
// How often the owner asks its sink while it waits for a helper.
constexpr std::chrono::milliseconds kAskEvery{20};

// The failure of a piece whose first line is line `base` + 1 of the file,
// rethrown with the line's number in the file.
[[noreturn]] void rethrowInFile(const std::exception_ptr& failure, std::int64_t base)
{
    try {
        std::rethrow_exception(failure);
    } catch (const PatternWorkExceeded& exceeded) {
        throw PatternWorkExceeded(exceeded.lineNumber() + base);
    }
}

} // namespace

// The sink of a helper's piece: keeps its hits, posting them to the piece
// in chunks; false once the scan is given up.
class PieceScan::HelperSink : public HitSink {
public:
    HelperSink(PieceScan& scan, std::size_t piece) : scan_(scan), piece_(piece) {}

    bool hit(const Hit& hit) override
    {
        held_.lines.append(hit.line);
        held_.entries.push_back({hit.lineNumber, hit.lineOffset, held_.lines.size()});
        if (held_.lines.size() >= kChunkBytes)
            scan_.post(piece_, std::exchange(held_, {}));
        return !scan_.cancelled_.load(std::memory_order_relaxed);
    }
    bool mayRead() override { return !scan_.cancelled_.load(std::memory_order_relaxed); }

    Held& held() { return held_; }

private:
    PieceScan& scan_;
    std::size_t piece_;
    Held held_;
};

// The sink of a piece the owner scans itself: its hits go on at once, their
// numbers counted from the file's first line.
class PieceScan::OwnSink : public HitSink {
public:
    OwnSink(HitSink& sink, std::int64_t base) : sink_(sink), base_(base) {}

    bool hit(const Hit& hit) override
    {
        Hit inFile = hit;
        inFile.lineNumber += base_;
        return sink_.hit(inFile);
    }
    bool mayRead() override { return sink_.mayRead(); }

private:
    HitSink& sink_;
    std::int64_t base_;
};

PieceScan::PieceScan(std::size_t pieces, ScanPiece scanPiece, std::size_t heldBytes)
    : scanPiece_(std::move(scanPiece)), heldBytes_(heldBytes), pieces_(pieces)
{
}

PieceScan::~PieceScan() = default;

bool PieceScan::hasPart() const
{
    return !cancelled_.load(std::memory_order_relaxed) && next_.load(std::memory_order_relaxed) < pieces_.size();
}

// Takes piece `piece` when it is the first nobody has taken.
bool PieceScan::claim(std::size_t piece)
{
    std::size_t expected = piece;
    return next_.compare_exchange_strong(expected, piece + 1);
}

// Takes the first piece nobody has taken; pieces_.size() when none is left.
std::size_t PieceScan::claimNext()
{
    std::size_t next = next_.load();
    while (next < pieces_.size() && !next_.compare_exchange_weak(next, next + 1)) {
    }
    return next;
}

bool PieceScan::takePart(unsigned worker)
{
    if (cancelled_.load())
        return false;
    const std::size_t piece = claimNext();
    if (piece >= pieces_.size())
        return false;
    HelperSink sink(*this, piece);
    PieceEnd end;
    std::exception_ptr failure;
    try {
        end = scanPiece_(worker, piece, sink);
    } catch (...) {
        failure = std::current_exception();
    }
    finish(piece, std::move(sink.held()), end, failure);
    return true;
}

// Posts a chunk of a helper's hits, then waits while its piece holds more
// than it may.
void PieceScan::post(std::size_t piece, Held&& held)
{
    std::unique_lock lock(mutex_);
    Piece& state = pieces_[piece];
    state.held += held.bytes();
    state.found.push_back(std::move(held));
    news_.notify_all();
    room_.wait(lock, [&] { return cancelled_.load() || state.held < heldBytes_; });
}

void PieceScan::finish(std::size_t piece, Held&& held, const PieceEnd& end, std::exception_ptr failure)
{
    std::lock_guard lock(mutex_);
    Piece& state = pieces_[piece];
    if (!held.entries.empty())
        state.found.push_back(std::move(held));
    state.end = end;
    state.failure = std::move(failure);
    state.done = true;
    news_.notify_all();
}

void PieceScan::cancel()
{
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    room_.notify_all();
}

PieceScan::PieceEnd PieceScan::scanOwn(unsigned worker, std::size_t piece, HitSink& sink, std::int64_t base)
{
    OwnSink own(sink, base);
    try {
        return scanPiece_(worker, piece, own);
    } catch (...) {
        rethrowInFile(std::current_exception(), base);
    }
}

// Hands on the hits of a helper's piece as they come, until it is done;
// false when the sink stopped the scan.
bool PieceScan::handOnHelped(std::size_t piece, HitSink& sink, SpanSource* spans, std::int64_t base, PieceEnd& end)
{
    Piece& state = pieces_[piece];
    std::vector<Held> taken;
    for (;;) {
        bool done = false;
        std::exception_ptr failure;
        {
            std::unique_lock lock(mutex_);
            news_.wait_for(lock, kAskEvery, [&] { return state.done || !state.found.empty(); });
            taken.clear();
            taken.swap(state.found);
            state.held = 0;
            done = state.done;
            end = state.end;
            failure = state.failure;
        }
        room_.notify_all();
        if (!handOn(taken, sink, spans, base))
            return false;
        if (done && failure)
            rethrowInFile(failure, base);
        if (done)
            return true;
        if (!sink.mayRead())
            return false;
    }
}

bool PieceScan::handOn(const std::vector<Held>& taken, HitSink& sink, SpanSource* spans, std::int64_t base)
{
    for (const Held& held : taken) {
        std::size_t begin = 0;
        for (const Held::Entry& entry : held.entries) {
            const std::string_view line = std::string_view(held.lines).substr(begin, entry.lineEnd - begin);
            begin = entry.lineEnd;
            const Hit hit{.lineNumber = entry.lineNumber + base,
                .lineOffset = entry.lineOffset,
                .line = line,
                .spans = spans ? HitSpanList(*spans, line) : HitSpanList()};
            if (!sink.hit(hit))
                return false;
        }
    }
    return true;
}

bool PieceScan::run(WorkBoard& board, unsigned worker, HitSink& sink, SpanSource* spans)
{
    // However the scan ends, the helpers are let go and have left before
    // the pieces go.
    struct Withdrawal {
        PieceScan& scan;
        WorkBoard& board;
        ~Withdrawal()
        {
            scan.cancel();
            board.withdraw(scan);
        }
    };
    // The first piece is the owner's: the file's first hits come soonest.
    const bool ownsFirst = claim(0);
    if (pieces_.size() > 1)
        board.offer(*this, pieces_.size() - 1);
    const Withdrawal withdrawal{*this, board};
    std::int64_t base = 0;
    for (std::size_t piece = 0; piece < pieces_.size(); ++piece) {
        // Asked between pieces too: the hits handed on so far go on to be
        // written, as between the reads of one scan.
        if (piece > 0 && !sink.mayRead())
            return false;
        PieceEnd end;
        if (piece == 0 ? ownsFirst : claim(piece)) {
            end = scanOwn(worker, piece, sink, base);
            if (end.stopped)
                return false;
        } else if (!handOnHelped(piece, sink, spans, base, end)) {
            return false;
        }
        if (end.endsText)
            break;
        base += end.lineEnds;
    }
    return true;
}

} // namespace merivand
