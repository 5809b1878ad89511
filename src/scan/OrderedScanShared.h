#pragma once

#include "scan/OrderedScan.h"
#include "scan/WakePolicy.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace merivand::ordered {

// The state the ordered scan's calling thread and its workers share: the
// files in flight, and the hits they hold, guarded by one mutex.  A file
// that ends without a hit or a failure, as most do, is taken up and handed
// over without it: through its slot's atomic flags alone.

// Spins before the calling thread sleeps for news of the head.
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

// One admitted file.  Its own cache line, so that the workers of
// neighbouring files do not write to each other's.
struct alignas(64) Slot {
    OrderedScan::File file; // set by the calling thread before its worker takes it up
    // Hits or a failure posted and not yet taken; changed under the mutex.
    std::atomic<bool> newsPosted{false};
    // Its worker has done with it: every hit and a failure posted.  The last
    // the worker does with the slot, so that it is the calling thread's
    // alone from then on.
    std::atomic<bool> ended{false};
    // Under the mutex:
    std::exception_ptr failure;
    std::vector<OrderedScan::Hits> found; // not yet taken
    std::size_t held = 0;                // bytes in `found`
    // Its worker waits here for room for its hits.  Each file has its own,
    // so that one worker can be woken alone.
    std::condition_variable roomMade;
    bool waitsForRoom = false; // and has not been woken since

    // Takes `next` in as a file just admitted, the slot handed over whole
    // before (its `found` taken, no worker waiting on it).
    void renew(OrderedScan::File&& next)
    {
        file = std::move(next);
        newsPosted.store(false, std::memory_order_relaxed);
        ended.store(false, std::memory_order_relaxed);
        failure = nullptr;
        found.clear();
        held = 0;
        waitsForRoom = false;
    }
    // Its worker has ended it with nothing left to take: it is handed over
    // without the mutex.
    bool endedQuietly() const
    {
        return ended.load(std::memory_order_acquire) && !newsPosted.load(std::memory_order_relaxed);
    }
    // Whether there is news to take: hits, a failure or the end.  Sequentially
    // consistent: the calling thread reads it after telling that it sleeps
    // for it (see Shared::awaited).
    bool hasNews() const { return ended.load() || newsPosted.load(); }
    // Takes `hits` in as found (under the mutex).
    void add(OrderedScan::Hits&& hits, std::size_t& heldByAll)
    {
        const std::size_t size = hits.bytes();
        held += size;
        heldByAll += size;
        found.push_back(std::move(hits));
    }
};

// The slots of the files in flight: file i in slot i modulo the ring's
// size, a power of two at least the window, so a slot is taken again only
// once the file before in it is handed over.  Made in blocks as the files
// first come to them, so that a short list makes few of a large window's
// slots.
class SlotRing {
public:
    explicit SlotRing(std::size_t window)
        : mask_(std::bit_ceil(window) - 1), blocks_((mask_ + kBlock) / kBlock)
    {
    }

    Slot& operator[](std::size_t index) const
    {
        const std::size_t place = index & mask_;
        return blocks_[place / kBlock][place % kBlock];
    }
    // The slot of file `index`, made if it is the first there; on the
    // calling thread, before the file is published to the workers.
    Slot& take(std::size_t index)
    {
        std::unique_ptr<Slot[]>& block = blocks_[(index & mask_) / kBlock];
        if (!block)
            block = std::make_unique<Slot[]>(kBlock);
        return (*this)[index];
    }

private:
    static constexpr std::size_t kBlock = 64;
    std::size_t mask_;
    std::vector<std::unique_ptr<Slot[]>> blocks_;
};

struct Shared {
    static constexpr std::size_t kNoFile = SIZE_MAX;

    explicit Shared(std::size_t window) : slots(window) {}

    std::mutex mutex;
    std::condition_variable workToDo;    // files to take up, or the end
    std::condition_variable headChanged; // the awaited head has news
    SlotRing slots;

    // Each written by one side and read by the other often, on lines of
    // their own.  Where a thread that sleeps and one that wakes it pair up,
    // the flag and the state are sequentially consistent: the sleeper tells
    // that it sleeps, then looks at the state (under the mutex); the waker
    // changes the state, then looks at the flag and wakes the sleeper under
    // the mutex.  One of the two sees what the other did.
    alignas(64) std::atomic<std::size_t> nextToStart{0}; // the earliest file no worker has taken up
    alignas(64) std::atomic<std::size_t> admitted{0};    // files published to the workers
    std::atomic<bool> listEnded{false};                  // set once every file is admitted
    alignas(64) std::atomic<std::size_t> waitingForWork{0}; // workers waiting on workToDo; changed under the mutex
    std::atomic<std::size_t> awaited{kNoFile}; // the head the calling thread sleeps for; changed under the mutex
    std::atomic<bool> givenUp{false};
    // The last head the calling thread waited for: its worker hands its hits
    // over between reads, and waits for room of its own.  Behind the head
    // while the calling thread steps over files that ended without news.
    std::atomic<std::size_t> head{0};

    // Under the mutex:
    alignas(64) std::size_t held = 0;        // bytes held by every slot
    std::vector<std::size_t> roomAwaited;    // files whose worker waits for room, not woken since
    std::vector<OrderedScan::Hits> spare;    // handed over, emptied, for new hits
    std::size_t spareAtMost = 0;

    bool hasUnstarted() const { return nextToStart.load() < admitted.load(); }

    // Takes up the earliest file no worker has taken up, without the mutex;
    // none when every file admitted is taken up.
    Slot* takeUp()
    {
        std::size_t next = nextToStart.load(std::memory_order_relaxed);
        // Acquires the slot of the file, filled before it was published.
        while (next < admitted.load(std::memory_order_acquire))
            if (nextToStart.compare_exchange_weak(next, next + 1, std::memory_order_relaxed))
                return &slots[next];
        return nullptr;
    }

    // Wakes the worker of file `index` if it waits for room.
    void wakeForRoom(std::size_t index)
    {
        Slot& slot = slots[index];
        if (!slot.waitsForRoom)
            return;
        slot.waitsForRoom = false;
        roomAwaited.erase(std::find(roomAwaited.begin(), roomAwaited.end(), index));
        slot.roomMade.notify_one();
    }
    void wakeAllWaitingForRoom()
    {
        while (!roomAwaited.empty())
            wakeForRoom(roomAwaited.back());
    }
    // Wakes one worker waiting for room, by the wake policy.
    void wakeNextWaitingForRoom(std::size_t heldBytes)
    {
        if (auto index = fileToWakeForRoom(head.load(std::memory_order_relaxed), held, heldBytes, roomAwaited))
            wakeForRoom(*index);
    }
    // Posts news of `slot` (under the mutex), and wakes the calling thread
    // if it sleeps for it.
    void tellNews(Slot& slot)
    {
        slot.newsPosted.store(true, std::memory_order_relaxed);
        if (awaited.load(std::memory_order_relaxed) == slot.file.index)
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
};

} // namespace merivand::ordered
