#include "scan/OrderedScan.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace merivand {

namespace {

// A worker publishes what it found once this much has come together.
constexpr std::size_t kChunkBytes = 64 * 1024;
// How long a batch of admitted files is held back from a free worker.
constexpr std::chrono::milliseconds kBatchWaitsAtMost{1};
// How often the calling thread asks StopAt while it waits.
constexpr std::chrono::milliseconds kAskEvery{20};

// One admitted file.  Guarded by the scan's mutex.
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

    // Wakes its worker if it waits for room.
    void wakeForRoom()
    {
        if (waitsForRoom) {
            waitsForRoom = false;
            roomMade.notify_one();
        }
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

    std::size_t admitted = 0;                 // files admitted so far
    std::size_t nextToStart = 0;              // the earliest admitted file not yet started

    bool isHead(const Slot& slot) const { return !slots.empty() && slots.front().get() == &slot; }
    // Wakes every worker that waits for room.
    void wakeAllWaitingForRoom()
    {
        for (const auto& slot : slots)
            slot->wakeForRoom();
    }
    // Wakes the worker of the earliest file after the head that waits for
    // room, if the room all files share has some: the earliest files'
    // hits are the next to be handed over.  Only started files can wait.
    void wakeNextWaitingForRoom(std::size_t heldBytes)
    {
        if (held >= heldBytes || slots.empty())
            return;
        const std::size_t started = nextToStart - slots.front()->file.index;
        for (std::size_t i = 1; i < started; ++i) {
            if (slots[i]->waitsForRoom) {
                slots[i]->wakeForRoom();
                return;
            }
        }
    }
    bool hasUnstarted() const { return nextToStart < admitted; }
    // The earliest file not yet started, now taken up; the files before it
    // in `slots` are all started, the head among them.
    std::shared_ptr<Slot> startNext() { return slots[nextToStart++ - slots.front()->file.index]; }
};

// Spins before a thread sleeps on the scan's mutex.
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

// The error a worker throws into a scan that is given up.
struct GivenUp {};

void work(unsigned worker, Shared& shared, const OrderedScan::Options& options, const OrderedScan::ScanFile& scanFile,
    const OrderedScan::FormHit& formHit)
{
    // Held while the worker looks for a file and while it hands one back.
    std::unique_lock lock(shared.mutex);
    for (;;) {
        ++shared.waitingForWork;
        shared.workToDo.wait(lock, [&] { return shared.givenUp || shared.hasUnstarted() || shared.listEnded; });
        --shared.waitingForWork;
        if (shared.givenUp || !shared.hasUnstarted())
            return; // given up, or the list has ended and every file is taken
        const std::shared_ptr<Slot> slot = shared.startNext();
        // Waiting workers are woken one by one, each by the one before, so
        // that the thread admitting the files does not wake them all: with
        // many small files that thread would spend its time waking workers.
        const bool wakeAnother = shared.hasUnstarted() && shared.waitingForWork > 0;
        lock.unlock();
        if (wakeAnother)
            shared.workToDo.notify_one();

        OrderedScan::Hits hits;
        auto publish = [&] {
            std::unique_lock publishing(shared.mutex);
            const std::size_t size = hits.bytes();
            slot->held += size;
            shared.held += size;
            slot->found.push_back(std::move(hits));
            hits = OrderedScan::Hits();
            if (shared.headAwaited && shared.isHead(*slot))
                shared.headChanged.notify_one();
            // Wait for room: the head for its own hits to be taken, the
            // others for the head to take hits or move on.
            auto roomFound = [&] {
                return shared.givenUp
                    || (shared.isHead(*slot) ? slot->held < options.heldBytes : shared.held < options.heldBytes);
            };
            if (!roomFound()) {
                ++shared.waitingForRoom;
                do {
                    slot->waitsForRoom = true;
                    slot->roomMade.wait(publishing);
                } while (!roomFound());
                slot->waitsForRoom = false;
                --shared.waitingForRoom;
                // Woken one at a time: while room is left, the next waiting
                // worker is woken in turn.
                if (shared.waitingForRoom > 0)
                    shared.wakeNextWaitingForRoom(options.heldBytes);
            }
            if (shared.givenUp)
                throw GivenUp{};
        };
        auto onHit = [&](std::string_view line, std::int64_t lineNumber) {
            formHit(slot->file, line, lineNumber, hits);
            if (hits.bytes() >= kChunkBytes)
                publish();
        };
        // Between reads the head hands over what it found, so that its hits
        // are written while it is still being read.
        const std::function<bool()> keepGoing = [&] {
            if (slot->head.load(std::memory_order_relaxed) && hits.count() > 0)
                publish();
            return !shared.givenUp.load(std::memory_order_relaxed);
        };
        std::exception_ptr failure;
        try {
            scanFile(worker, slot->file, onHit, keepGoing);
            if (hits.count() > 0)
                publish();
        } catch (const GivenUp&) {
            return;
        } catch (...) {
            failure = std::current_exception();
        }
        lockSoon(lock);
        if (failure && hits.count() > 0) {
            slot->held += hits.bytes();
            shared.held += hits.bytes();
            slot->found.push_back(std::move(hits));
        }
        slot->failure = failure;
        slot->finished = true;
        if (shared.headAwaited && shared.isHead(*slot))
            shared.headChanged.notify_one();
    }
}

// The worker threads, started as files come that no waiting worker is free
// for, up to the thread count: a list of a few small files is not scanned
// by more threads than it needs.  Gives the scan up and waits for every
// worker to end, however run() ends.
class Workers {
public:
    Workers(Shared& shared, const OrderedScan::Options& options, const OrderedScan::ScanFile& scanFile,
        const OrderedScan::FormHit& formHit)
        : shared_(shared), options_(options), scanFile_(scanFile), formHit_(formHit)
    {
        threads_.reserve(options.threads);
    }

    // Has `files` files just admitted taken up, `waiting` workers waiting
    // for work when they were: wakes one of those (which wakes the next, as
    // long as files are left), and starts new workers for the files no
    // worker is free for.
    void takeUp(std::size_t files, std::size_t waiting)
    {
        if (files > 0 && waiting > 0)
            shared_.workToDo.notify_one();
        for (std::size_t i = waiting; i < files && threads_.size() < options_.threads; ++i)
            threads_.emplace_back(work, static_cast<unsigned>(threads_.size()), std::ref(shared_), std::cref(options_),
                std::cref(scanFile_), std::cref(formHit_));
    }

    // Whether a file handed over now would be taken up at once: a worker
    // waits for one, or another may still be started.
    bool wantWork() const
    {
        return threads_.size() < options_.threads || shared_.waitingForWork.load(std::memory_order_relaxed) > 0;
    }

    ~Workers()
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
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

private:
    Shared& shared_;
    const OrderedScan::Options& options_;
    const OrderedScan::ScanFile& scanFile_;
    const OrderedScan::FormHit& formHit_;
    std::vector<std::thread> threads_;
};

} // namespace

OrderedScan::OrderedScan(Options options) : options_(options)
{
    options_.threads = std::max(1u, options_.threads);
    if (options_.window == 0)
        options_.window = 4 * std::size_t{options_.threads};
    options_.heldBytes = std::max<std::size_t>(options_.heldBytes, 1);
}

OrderedScan::Result OrderedScan::run(const Admit& admit, const ScanFile& scanFile, const FormHit& formHit,
    const Deliver& deliver, const StopAt& stopAt)
{
    Shared shared;
    Workers workers(shared, options_, scanFile, formHit);
    Result result;
    std::size_t admitted = 0;

    // Hands the files just admitted to the workers.
    auto publish = [&](std::vector<std::shared_ptr<Slot>>& added, bool listEnded) {
        const bool listEndsNow = listEnded && !shared.listEnded;
        std::size_t waiting = 0;
        {
            std::lock_guard lock(shared.mutex);
            for (auto& slot : added)
                shared.slots.push_back(std::move(slot));
            shared.admitted = admitted;
            shared.listEnded = listEnded;
            waiting = shared.waitingForWork;
        }
        workers.takeUp(added.size(), waiting);
        if (listEndsNow)
            shared.workToDo.notify_all();
        added.clear();
    };

    for (;;) {
        // Fill the window up again once half of it is done, so that the
        // workers are woken for several files at a time.  Naming a file may
        // wait on the disk (a directory to read), so the files go to the
        // workers as they are admitted: the first at once, then in batches
        // twice as large each time.  A batch that is slow to fill while a
        // worker is free for it goes out early: a walk through a cold tree
        // names files more slowly than the workers scan them.  (Handing
        // every file over alone would hand a directory of many tiny files
        // from thread to thread file by file.)
        bool listEnded = shared.listEnded;
        std::vector<std::shared_ptr<Slot>> added;
        std::size_t batch = 1;
        std::chrono::steady_clock::time_point batchStarted; // when its first file was admitted
        const bool refill = admitted - result.files <= options_.window / 2;
        while (refill && !listEnded && admitted < result.files + options_.window) {
            std::optional<std::string> name = admit(admitted);
            if (!name) {
                listEnded = true;
                break;
            }
            auto slot = std::make_shared<Slot>();
            slot->file = {admitted++, std::move(*name)};
            added.push_back(std::move(slot));
            if (added.size() == batch) {
                publish(added, false);
                batch *= 2;
            } else if (added.size() == 1) {
                batchStarted = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - batchStarted >= kBatchWaitsAtMost && workers.wantWork()) {
                publish(added, false);
            }
        }
        if (!added.empty() || listEnded != shared.listEnded)
            publish(added, listEnded);
        if (result.files == admitted)
            return result; // the list has ended and every file is handed over

        // Hand the head's hits over as they come, until it is done.
        std::shared_ptr<Slot> slot;
        {
            std::lock_guard lock(shared.mutex);
            slot = shared.slots.front();
            slot->head = true;
        }
        for (;;) {
            std::vector<Hits> found;
            bool finished = false;
            if (stopAt(slot->file)) {
                result.outcome = Outcome::Stopped;
                return result;
            }
            {
                std::unique_lock lock(shared.mutex);
                auto news = [&] { return slot->finished || !slot->found.empty(); };
                shared.headAwaited = true;
                const bool hasNews = shared.headChanged.wait_for(lock, kAskEvery, news);
                shared.headAwaited = false;
                if (!hasNews)
                    continue;
                found.swap(slot->found);
                finished = slot->finished;
                shared.held -= slot->held;
                slot->held = 0;
                // The room made lets the head's worker go on, and the
                // earliest other that waits, which wakes the next while
                // room is left: woken all at once at every hand-over, the
                // others would find the room taken again by the first, and
                // the waking alone would keep the calling thread busy.
                slot->wakeForRoom();
                if (shared.waitingForRoom > 0)
                    shared.wakeNextWaitingForRoom(options_.heldBytes);
            }
            for (const Hits& hits : found)
                deliver(slot->file, hits);
            if (finished)
                break;
        }
        if (slot->failure)
            std::rethrow_exception(slot->failure);
        {
            // The next head waits for room of its own now, not for the
            // room all files share.
            std::lock_guard lock(shared.mutex);
            shared.slots.pop_front();
            if (!shared.slots.empty())
                shared.slots.front()->wakeForRoom();
        }
        ++result.files;
    }
}

} // namespace merivand
