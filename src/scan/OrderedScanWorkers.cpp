#include "scan/OrderedScanWorkers.h"

#include "scan/HitSink.h"
#include "scan/WakePolicy.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

namespace merivand::ordered {

namespace {

// A worker publishes what it found once this much has come together: a few
// times a work file's buffer, so that most buffers the hits fill go out from
// the hits' own bytes (TextChannel) rather than copied first.
constexpr std::size_t kChunkBytes = 256 * 1024;

// Takes the mutex of `lock`, spinning a little before sleeping on it.  A
// worker takes it at the end of each file, and the scan holds it for a few
// steps at a time, so with many small files a short spin mostly finds it
// free where a sleeping worker would have to be woken: that waking took a
// tenth of the time of 100,000 small files on 15 threads.
void lockSoon(std::unique_lock<std::mutex>& lock)
{
    for (int i = 0; i < kSpinsBeforeSleep; ++i) {
        if (lock.try_lock())
            return;
        spinPause();
    }
    lock.lock();
}

// The sink of one file on its worker: forms its hits and publishes them in
// chunks, the head's also at each question between reads.  Its answer is
// false once the scan is given up.
class WorkerSink : public HitSink {
public:
    WorkerSink(Shared& shared, const OrderedScan::Options& options, const OrderedScan::FormHit& formHit, Slot& slot)
        : shared_(shared), options_(options), formHit_(formHit), slot_(slot)
    {
    }

    bool hit(std::string_view line, std::int64_t lineNumber) override
    {
        formHit_(slot_.file, line, lineNumber, hits_);
        return hits_.size() < kChunkBytes || publish();
    }

    // Between reads the head hands over what it found, so that its hits are
    // written while it is still being read.
    bool mayRead() override
    {
        if (slot_.head.load(std::memory_order_relaxed) && hits_.count() > 0 && !publish())
            return false;
        return !shared_.givenUp.load(std::memory_order_relaxed);
    }

    // Publishes the hits at the end of the file; false once given up.
    bool finish() { return hits_.count() == 0 || publish(); }
    // Keeps the hits found before a failure with the file (under the lock).
    void keepWithFailure() { slot_.add(std::move(hits_), shared_.held); }

private:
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
    shared_.tellHeadNews(slot_);
    waitForRoom(lock);
    return !shared_.givenUp;
}

// Waits for room: the head for its own hits to be taken, the others for
// the head to take hits or move on.
void WorkerSink::waitForRoom(std::unique_lock<std::mutex>& lock)
{
    auto roomFound = [&] {
        return shared_.givenUp
            || (shared_.isHead(slot_) ? slot_.held < options_.heldBytes : shared_.held < options_.heldBytes);
    };
    if (roomFound())
        return;
    ++shared_.waitingForRoom;
    do {
        slot_.waitsForRoom = true;
        slot_.roomMade.wait(lock);
    } while (!roomFound());
    slot_.waitsForRoom = false;
    --shared_.waitingForRoom;
    // Woken one at a time: while room is left, the next waiting worker is
    // woken in turn.
    shared_.wakeNextWaitingForRoom(options_.heldBytes);
}

// Takes up the next file for a worker, under `lock`; none when the scan is
// given up or the list has ended with every file taken.
std::shared_ptr<Slot> takeUpFile(Shared& shared, std::unique_lock<std::mutex>& lock)
{
    ++shared.waitingForWork;
    shared.workToDo.wait(lock, [&] { return shared.givenUp || shared.hasUnstarted() || shared.listEnded; });
    --shared.waitingForWork;
    if (shared.givenUp || !shared.hasUnstarted())
        return nullptr;
    std::shared_ptr<Slot> slot = shared.startNext();
    const bool wakeAnother = wakesAnotherWorker(shared.hasUnstarted(), shared.waitingForWork);
    lock.unlock();
    if (wakeAnother)
        shared.workToDo.notify_one();
    return slot;
}

void work(unsigned worker, Shared& shared, const OrderedScan::Options& options, const OrderedScan::ScanFile& scanFile,
    const OrderedScan::FormHit& formHit)
{
    // Held while the worker looks for a file and while it hands one back.
    std::unique_lock lock(shared.mutex);
    while (const std::shared_ptr<Slot> slot = takeUpFile(shared, lock)) {
        WorkerSink sink(shared, options, formHit, *slot);
        std::exception_ptr failure;
        try {
            scanFile(worker, slot->file, sink);
            if (!sink.finish())
                return;
        } catch (...) {
            failure = std::current_exception();
        }
        lockSoon(lock);
        if (shared.givenUp)
            return;
        if (failure)
            sink.keepWithFailure();
        slot->failure = failure;
        slot->finished = true;
        shared.tellHeadNews(*slot);
    }
}

} // namespace

Workers::Workers(Shared& shared, const OrderedScan::Options& options, const OrderedScan::ScanFile& scanFile,
    const OrderedScan::FormHit& formHit)
    : shared_(shared), options_(options), scanFile_(scanFile), formHit_(formHit)
{
    threads_.reserve(options.threads);
}

void Workers::takeUp(std::size_t files, std::size_t waiting)
{
    if (files > 0 && waiting > 0)
        shared_.workToDo.notify_one();
    for (std::size_t n = workersToStart(files, waiting, threads_.size(), options_.threads); n > 0; --n)
        threads_.emplace_back(work, static_cast<unsigned>(threads_.size()), std::ref(shared_), std::cref(options_),
            std::cref(scanFile_), std::cref(formHit_));
}

Workers::~Workers()
{
    {
        std::lock_guard lock(shared_.mutex);
        shared_.givenUp = true;
        shared_.wakeAllWaitingForRoom();
    }
    shared_.workToDo.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

} // namespace merivand::ordered
