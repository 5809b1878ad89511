#include "scan/OrderedScanCaller.h"

#include "scan/OrderedScanWorkers.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <string>

namespace merivand::ordered {

namespace {

// How often the calling thread asks Delivery::goOn while it waits.
constexpr std::chrono::milliseconds kAskEvery{20};

} // namespace

// Hands the `added` files just admitted to the workers.
void Caller::publish(std::size_t added, bool listEnded)
{
    // Releases the slots of the files, filled before.
    shared_.admitted.store(admitted_);
    if (listEnded)
        shared_.listEnded.store(true);
    const std::size_t waiting = shared_.waitingForWork.load();
    workers_.takeUp(added, waiting);
    if (listEnded && waiting > 0) {
        { std::lock_guard lock(shared_.mutex); } // as in Workers::takeUp
        shared_.workToDo.notify_all();
    }
}

void Caller::fillWindow(std::size_t done)
{
    if (listEnded_ || !admission_.refills(admitted_, done))
        return;
    std::size_t added = 0;
    while (admission_.hasRoom(admitted_, done)) {
        std::optional<std::string> name = admit_(admitted_);
        if (!name) {
            listEnded_ = true;
            break;
        }
        shared_.slots.take(admitted_).renew({admitted_, std::move(*name)});
        ++admitted_;
        ++added;
        if (admission_.sendsBatch(added, [] { return Admission::Clock::now(); }, [&] { return workers_.wantWork(); })) {
            publish(added, false);
            added = 0;
        }
    }
    if (added > 0 || listEnded_)
        publish(added, listEnded_);
}

// Waits a little for news of the head; false when none came.
bool Caller::awaitNews(Slot& slot)
{
    // A small file at the head is mostly done within a short spin, where
    // sleeping for it would cost this thread and its worker a call of the
    // host each: with 100,000 small files that was an eighth of this
    // thread's time.
    for (int i = 0; i < kSpinsBeforeSleep; ++i) {
        if (slot.hasNews())
            return true;
        spinPause();
    }
    std::unique_lock lock(shared_.mutex);
    shared_.awaited.store(slot.file.index); // before the look at the slot: see Shared
    const bool hasNews = shared_.headChanged.wait_for(lock, kAskEvery, [&] { return slot.hasNews(); });
    shared_.awaited.store(Shared::kNoFile, std::memory_order_relaxed);
    return hasNews;
}

// Takes what the head found so far into handedOver_; true once it is
// done.  The hits handed over before are kept as spare.
bool Caller::takeHeadNews(Slot& slot)
{
    std::lock_guard lock(shared_.mutex);
    shared_.keepSpare(handedOver_);
    handedOver_.swap(slot.found);
    slot.newsPosted.store(false, std::memory_order_relaxed);
    const bool ended = slot.ended.load(std::memory_order_acquire);
    shared_.held -= slot.held;
    slot.held = 0;
    // The room made lets the head's worker go on, and the earliest other
    // that waits, which wakes the next while room is left.
    shared_.wakeForRoom(slot.file.index);
    shared_.wakeNextWaitingForRoom(options_.heldBytes);
    return ended;
}

// A file that ended without hits or a failure, as most do, is handed over
// without the mutex.
bool Caller::handOverHead(std::size_t head, OrderedScan::Delivery& delivery, std::exception_ptr& failure)
{
    Slot& slot = shared_.slots[head];
    if (!delivery.goOn(slot.file))
        return false;
    if (slot.endedQuietly())
        return true;
    // A worker that waits for room as one of the others is woken as the
    // head once its news, posted before it waited, is taken.
    shared_.head.store(head, std::memory_order_relaxed);
    for (;;) {
        if (awaitNews(slot)) {
            if (slot.endedQuietly())
                break;
            const bool ended = takeHeadNews(slot);
            for (const OrderedScan::Hits& hits : handedOver_)
                delivery.deliver(slot.file, hits);
            if (ended)
                break;
        }
        if (!delivery.goOn(slot.file))
            return false;
    }
    failure = slot.failure;
    return true;
}

} // namespace merivand::ordered
