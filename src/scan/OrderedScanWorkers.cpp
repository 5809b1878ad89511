#include "scan/OrderedScanWorkers.h"

#include "platform/Errors.h"
#include "scan/HitSink.h"
#include "scan/WakePolicy.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <system_error>

namespace merivand::ordered {

namespace {

// A worker publishes what it found once this much has come together: a few
// times a work file's buffer, so that most buffers the hits fill go out from
// the hits' own bytes (TextChannel) rather than copied first.
constexpr std::size_t kChunkBytes = 256 * 1024;

// The sink of one file on its worker: forms its hits and publishes them in
// chunks, the head's also at each question between reads.  Its answer is
// false once the scan is given up.
class WorkerSink : public HitSink {
public:
    WorkerSink(Shared& shared, const OrderedScan::Options& options, const OrderedScan::FormHit& formHit, Slot& slot)
        : shared_(shared), options_(options), formHit_(formHit), slot_(slot)
    {
    }

    bool hit(const Hit& hit) override
    {
        formHit_(slot_.file, hit, hits_);
        return hits_.size() < kChunkBytes || publish();
    }

    // Between reads the head hands over what it found, so that its hits are
    // written while it is still being read; while the calling thread has
    // not yet taken the last it handed over, it gathers on (up to a chunk),
    // rather than lock and hand over every few lines.
    bool mayRead() override
    {
        if (hits_.count() > 0 && isHead() && !slot_.newsPosted.load(std::memory_order_relaxed) && !publish())
            return false;
        return !shared_.givenUp.load(std::memory_order_relaxed);
    }

    // Ends the file: publishes its last hits, then lets go of its slot;
    // false once given up.
    bool end();
    // Ends the file with `failure`, the hits found before it kept with it.
    bool fail(std::exception_ptr failure);

private:
    bool isHead() const { return shared_.head.load(std::memory_order_relaxed) == slot_.file.index; }
    bool publish();
    void waitForRoom(std::unique_lock<std::mutex>& lock);

    Shared& shared_;
    const OrderedScan::Options& options_;
    const OrderedScan::FormHit& formHit_;
    Slot& slot_;
    OrderedScan::Hits hits_;
};

bool WorkerSink::publish()
{
    std::unique_lock lock(shared_.mutex);
    slot_.add(std::move(hits_), shared_.held);
    hits_ = shared_.takeSpare();
    shared_.tellNews(slot_);
    waitForRoom(lock);
    return !shared_.givenUp.load(std::memory_order_relaxed);
}

// Without the mutex, unless the calling thread sleeps for this very file:
// with it, the wake-up cannot come between its look at the slot and its
// sleep.
bool WorkerSink::end()
{
    if (hits_.count() > 0 && !publish())
        return false;
    const std::size_t index = slot_.file.index;
    slot_.ended.store(true); // the slot is no longer this worker's
    if (shared_.awaited.load() == index) {
        std::lock_guard lock(shared_.mutex);
        shared_.headChanged.notify_one();
    }
    return !shared_.givenUp.load(std::memory_order_relaxed);
}

bool WorkerSink::fail(std::exception_ptr failure)
{
    std::lock_guard lock(shared_.mutex);
    if (shared_.givenUp.load(std::memory_order_relaxed))
        return false;
    slot_.add(std::move(hits_), shared_.held);
    slot_.failure = std::move(failure);
    // Posted before the end, so that the calling thread that sees the end
    // sees the news with it.
    shared_.tellNews(slot_);
    slot_.ended.store(true, std::memory_order_release);
    return true;
}

// Waits for room: the head for its own hits to be taken, the others for
// the head to take hits or move on.
void WorkerSink::waitForRoom(std::unique_lock<std::mutex>& lock)
{
    auto roomFound = [&] {
        return shared_.givenUp.load(std::memory_order_relaxed)
            || (isHead() ? slot_.held < options_.heldBytes : shared_.held < options_.heldBytes);
    };
    if (roomFound())
        return;
    do {
        if (!slot_.waitsForRoom) {
            slot_.waitsForRoom = true;
            shared_.roomAwaited.push_back(slot_.file.index);
        }
        slot_.roomMade.wait(lock);
    } while (!roomFound());
    // Off the list also when it woke up unwoken.  Woken one at a time:
    // while room is left, the next waiting worker is woken in turn.
    shared_.wakeForRoom(slot_.file.index);
    shared_.wakeNextWaitingForRoom(options_.heldBytes);
}

// Takes up the next file for a worker, helping with the work on the board
// and waiting while there is neither; none once the scan is given up.  The
// work on the board comes first: it is a file's, taken up before any file
// not yet taken up.
Slot* takeUpFile(unsigned worker, Shared& shared, WorkBoard& board)
{
    for (;;) {
        if (board.help(worker))
            continue;
        if (Slot* slot = shared.takeUp()) {
            if (wakesAnotherWorker(shared.hasUnstarted(), shared.waitingForWork.load()))
                shared.workToDo.notify_one();
            return slot;
        }
        std::unique_lock lock(shared.mutex);
        ++shared.waitingForWork;
        shared.workToDo.wait(lock, [&] { return shared.givenUp || shared.hasUnstarted() || board.hasPart(); });
        --shared.waitingForWork;
        // A file left may be taken up by another worker before this one
        // comes to it; a large file may still offer its pieces after the
        // list has ended: only the end of the scan ends the worker.
        if (shared.givenUp)
            return nullptr;
    }
}

// Scans the file of `slot` and ends it; false once the scan is given up.
bool scanOne(unsigned worker, Shared& shared, const OrderedScan::Options& options,
    const OrderedScan::ScanFile& scanFile, const OrderedScan::FormHit& formHit, Slot& slot)
{
    WorkerSink sink(shared, options, formHit, slot);
    try {
        scanFile(worker, slot.file, sink);
    } catch (...) {
        return sink.fail(std::current_exception());
    }
    return sink.end();
}

void work(unsigned worker, Shared& shared, const OrderedScan::Options& options, const OrderedScan::ScanFile& scanFile,
    const OrderedScan::FormHit& formHit, WorkBoard& board)
{
    while (Slot* slot = takeUpFile(worker, shared, board))
        if (!scanOne(worker, shared, options, scanFile, formHit, *slot))
            return;
}

} // namespace

Workers::Workers(Shared& shared, const OrderedScan::Options& options, const OrderedScan::ScanFile& scanFile,
    const OrderedScan::FormHit& formHit, WorkBoard& board)
    : shared_(shared), options_(options), scanFile_(scanFile), formHit_(formHit), board_(board), most_(options.threads)
{
    threads_.reserve(options.threads);
    board_.setWanted([this](std::size_t parts) { helpWanted(parts); });
}

void Workers::takeUp(std::size_t files, std::size_t waiting)
{
    if (files > 0 && waiting > 0) {
        // Taken once after the files were published: a worker that looked
        // for files before is asleep by now, and hears the call.
        { std::lock_guard lock(shared_.mutex); }
        shared_.workToDo.notify_one();
    }
    std::lock_guard lock(startMutex_);
    for (std::size_t n = workersToStart(files, waiting, threads_.size(), most_); n > 0; --n)
        start();
}

void Workers::helpWanted(std::size_t parts)
{
    { std::lock_guard lock(shared_.mutex); } // as in takeUp
    shared_.workToDo.notify_all();
    std::lock_guard lock(startMutex_);
    if (closed_)
        return;
    for (std::size_t n = workersToStart(parts, 0, threads_.size(), most_); n > 0; --n) {
        try {
            start();
        } catch (const EInOutError&) {
            return; // the worker that offered the work does it
        }
    }
}

// A thread the host cannot make (memory or its task limit running out)
// leaves the scan to the workers already started, fewer than asked; with
// none, nobody would scan the files, and the scan fails with "not enough
// memory" (8).  Under startMutex_.
void Workers::start()
{
    try {
        threads_.emplace_back(work, static_cast<unsigned>(threads_.size()), std::ref(shared_), std::cref(options_),
            std::cref(scanFile_), std::cref(formHit_), std::ref(board_));
        started_.store(threads_.size(), std::memory_order_relaxed);
    } catch (const std::system_error&) {
        if (threads_.empty())
            throw EInOutError(io::kNotEnoughMemory);
        most_ = threads_.size();
    }
}

Workers::~Workers()
{
    {
        std::lock_guard lock(shared_.mutex);
        shared_.givenUp = true;
        shared_.wakeAllWaitingForRoom();
    }
    shared_.workToDo.notify_all();
    {
        std::lock_guard lock(startMutex_);
        closed_ = true;
    }
    for (std::thread& thread : threads_)
        thread.join();
    board_.setWanted({});
}

} // namespace merivand::ordered
