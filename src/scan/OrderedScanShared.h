#pragma once

#include "scan/OrderedScan.h"
#include "scan/WakePolicy.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace merivand::ordered {

// The state the ordered scan's calling thread and its workers share: the
// files in flight and the hits they hold, guarded by one mutex.

// Spins before a thread sleeps on the scan's mutex or for news of the head.
constexpr int kSpinsBeforeSleep = 200;

// A pause of a spinning thread, kind to the core's other thread.
inline void spinPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// One admitted file.
struct Slot {
    OrderedScan::File file;
    std::atomic<bool> head{false}; // its hits are being handed over
    bool finished = false;
    std::exception_ptr failure;
    std::vector<OrderedScan::Hits> found; // not yet taken
    std::size_t held = 0;                // bytes in `found`
    // Its worker waits here for room for its hits.  Each file has its own,
    // so that one worker can be woken alone.
    std::condition_variable roomMade;
    bool waitsForRoom = false; // and has not been woken since
    // Set with each news of it (hits or its end), taken back as the news is
    // taken: read without the mutex by the calling thread spinning for it.
    std::atomic<bool> newsPosted{false};

    // Takes `next` in as a file just admitted, the slot handed over whole
    // before (its `found` taken, no worker waiting on it).
    void renew(OrderedScan::File&& next)
    {
        file = std::move(next);
        head = false;
        finished = false;
        failure = nullptr;
        found.clear();
        held = 0;
        waitsForRoom = false;
        newsPosted = false;
    }
    // Wakes its worker if it waits for room.
    void wakeForRoom()
    {
        if (waitsForRoom) {
            waitsForRoom = false;
            roomMade.notify_one();
        }
    }
    // Takes `hits` in as found.
    void add(OrderedScan::Hits&& hits, std::size_t& heldByAll)
    {
        const std::size_t size = hits.bytes();
        held += size;
        heldByAll += size;
        found.push_back(std::move(hits));
    }
};

struct Shared {
    std::mutex mutex;
    std::condition_variable workToDo;   // a slot to start, or the end
    std::condition_variable headChanged; // the head slot has news
    std::deque<std::shared_ptr<Slot>> slots; // admitted, not yet all handed over; front is the head
    std::size_t held = 0;                     // bytes held by every slot
    std::size_t waitingForRoom = 0;           // workers waiting on their slot's roomMade
    std::atomic<std::size_t> waitingForWork{0}; // workers waiting on workToDo; changed under the mutex
    bool headAwaited = false;                 // the calling thread waits on headChanged
    bool listEnded = false;
    std::atomic<bool> givenUp{false};

    std::vector<OrderedScan::Hits> spare;     // handed over, emptied, for new hits
    std::size_t spareAtMost = 0;

    std::size_t admitted = 0;                 // files admitted so far
    std::size_t nextToStart = 0;              // the earliest admitted file not yet started

    bool isHead(const Slot& slot) const { return !slots.empty() && slots.front().get() == &slot; }
    void wakeAllWaitingForRoom()
    {
        for (const auto& slot : slots)
            slot->wakeForRoom();
    }
    // Wakes one worker waiting for room, by the wake policy.
    void wakeNextWaitingForRoom(std::size_t heldBytes)
    {
        if (waitingForRoom == 0 || slots.empty())
            return;
        const std::size_t started = nextToStart - slots.front()->file.index;
        if (auto i = fileToWakeForRoom(started, held, heldBytes, [&](std::size_t k) { return slots[k]->waitsForRoom; }))
            slots[*i]->wakeForRoom();
    }
    // Posts news of `slot`, and wakes the calling thread if it awaits it as
    // the head.
    void tellHeadNews(Slot& slot)
    {
        slot.newsPosted.store(true, std::memory_order_release);
        if (headAwaited && isHead(slot))
            headChanged.notify_one();
    }
    // Empty hits for a worker to fill, with the memory of some handed over.
    OrderedScan::Hits takeSpare()
    {
        if (spare.empty())
            return {};
        OrderedScan::Hits hits = std::move(spare.back());
        spare.pop_back();
        return hits;
    }
    // Keeps the memory of hits handed over, as far as there is room for it.
    void keepSpare(std::vector<OrderedScan::Hits>& handedOver)
    {
        for (OrderedScan::Hits& hits : handedOver) {
            if (spare.size() == spareAtMost)
                break;
            hits.clear();
            spare.push_back(std::move(hits));
        }
        handedOver.clear();
    }
    bool hasUnstarted() const { return nextToStart < admitted; }
    // The earliest file not yet started, now taken up; the files before it
    // in `slots` are all started, the head among them.
    std::shared_ptr<Slot> startNext() { return slots[nextToStart++ - slots.front()->file.index]; }
};

} // namespace merivand::ordered
