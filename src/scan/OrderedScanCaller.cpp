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

// Hands the files just admitted to the workers.
void Caller::publish(std::vector<std::shared_ptr<Slot>>& added, bool listEnded)
{
    const bool listEndsNow = listEnded && !shared_.listEnded;
    std::size_t waiting = 0;
    {
        std::lock_guard lock(shared_.mutex);
        for (auto& slot : added)
            shared_.slots.push_back(std::move(slot));
        shared_.admitted = admitted_;
        shared_.listEnded = listEnded;
        waiting = shared_.waitingForWork;
    }
    workers_.takeUp(added.size(), waiting);
    if (listEndsNow)
        shared_.workToDo.notify_all();
    added.clear();
}

void Caller::fillWindow(std::size_t done)
{
    bool listEnded = shared_.listEnded;
    std::vector<std::shared_ptr<Slot>> added;
    const bool refill = admission_.refills(admitted_, done);
    while (refill && !listEnded && admission_.hasRoom(admitted_, done)) {
        std::optional<std::string> name = admit_(admitted_);
        if (!name) {
            listEnded = true;
            break;
        }
        std::shared_ptr<Slot> slot;
        if (retired_.empty()) {
            slot = std::make_shared<Slot>();
        } else {
            slot = std::move(retired_.back());
            retired_.pop_back();
        }
        slot->renew({admitted_++, std::move(*name)});
        added.push_back(std::move(slot));
        if (admission_.sendsBatch(added.size(), [] { return Admission::Clock::now(); },
                [&] { return workers_.wantWork(); }))
            publish(added, false);
    }
    if (!added.empty() || listEnded != shared_.listEnded)
        publish(added, listEnded);
}

// Takes what the head found so far and whether it is done, waiting a
// little for news; false when none came.  The hits in `found`, handed over
// already, are kept as spare.
bool Caller::takeHeadNews(Slot& slot, std::vector<OrderedScan::Hits>& found, bool& finished)
{
    std::unique_lock lock(shared_.mutex);
    shared_.keepSpare(found);
    auto news = [&] { return slot.finished || !slot.found.empty(); };
    if (!news()) {
        // A small file at the head is mostly done within a short spin, where
        // sleeping for it would cost this thread and its worker a call of
        // the host each: with 100,000 small files that was an eighth of
        // this thread's time.
        lock.unlock();
        for (int i = 0; i < kSpinsBeforeSleep && !slot.newsPosted.load(std::memory_order_acquire); ++i)
            spinPause();
        lock.lock();
    }
    shared_.headAwaited = true;
    const bool hasNews = shared_.headChanged.wait_for(lock, kAskEvery, news);
    shared_.headAwaited = false;
    if (!hasNews)
        return false;
    slot.newsPosted.store(false, std::memory_order_relaxed);
    found.swap(slot.found);
    finished = slot.finished;
    shared_.held -= slot.held;
    slot.held = 0;
    // The room made lets the head's worker go on, and the earliest other
    // that waits, which wakes the next while room is left.
    slot.wakeForRoom();
    shared_.wakeNextWaitingForRoom(options_.heldBytes);
    return true;
}

bool Caller::handOverHead(OrderedScan::Delivery& delivery, std::exception_ptr& failure)
{
    std::shared_ptr<Slot> slot;
    {
        std::lock_guard lock(shared_.mutex);
        slot = shared_.slots.front();
        slot->head = true;
    }
    for (bool finished = false; !finished;) {
        if (!delivery.goOn(slot->file))
            return false;
        if (!takeHeadNews(*slot, handedOver_, finished))
            continue;
        for (const OrderedScan::Hits& hits : handedOver_)
            delivery.deliver(slot->file, hits);
    }
    failure = slot->failure;
    if (failure)
        return true;
    // The next head waits for room of its own now, not for the room all
    // files share.
    std::lock_guard lock(shared_.mutex);
    shared_.slots.pop_front();
    if (!shared_.slots.empty())
        shared_.slots.front()->wakeForRoom();
    // Its worker let go of it before it told of the file's end, under the
    // mutex, so the slot is this thread's alone now.
    if (slot.use_count() == 1 && retired_.size() < options_.window)
        retired_.push_back(std::move(slot));
    return true;
}

} // namespace merivand::ordered
