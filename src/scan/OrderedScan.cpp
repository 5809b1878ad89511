#include "scan/OrderedScan.h"

#include "scan/Admission.h"
#include "scan/WakePolicy.h"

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
// Hits handed over keep their memory for the workers' next hits, up to this
// many per thread: memory taken and given back chunk by chunk, on one thread
// and freed on another, cost the calling thread a fifth of its time with a
// million hits.
constexpr std::size_t kSpareHitsPerThread = 4;
// How often the calling thread asks Delivery::goOn while it waits.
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
    // Tells the calling thread of news of `slot` if it is the head awaited.
    void tellHeadNews(const Slot& slot)
    {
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
        for (std::size_t n = workersToStart(files, waiting, threads_.size(), options_.threads); n > 0; --n)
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

// The calling thread's side: admits files into the window and hands the
// head's hits over, in list order.
class Caller {
public:
    Caller(Shared& shared, Workers& workers, const OrderedScan::Options& options, const OrderedScan::Admit& admit)
        : shared_(shared), workers_(workers), options_(options), admit_(admit), admission_(options.window)
    {
    }

    void fillWindow(std::size_t done);
    bool handOverHead(OrderedScan::Delivery& delivery, std::exception_ptr& failure);
    std::size_t admitted() const { return admitted_; }

private:
    void publish(std::vector<std::shared_ptr<Slot>>& added, bool listEnded);
    bool takeHeadNews(Slot& slot, std::vector<OrderedScan::Hits>& found, bool& finished);

    Shared& shared_;
    Workers& workers_;
    const OrderedScan::Options& options_;
    const OrderedScan::Admit& admit_;
    Admission admission_;
    std::size_t admitted_ = 0;
    std::vector<OrderedScan::Hits> handedOver_; // the head's hits handed over last
};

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

// Admits files while the window has room, `done` files handed over.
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
        auto slot = std::make_shared<Slot>();
        slot->file = {admitted_++, std::move(*name)};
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
    shared_.headAwaited = true;
    const bool hasNews = shared_.headChanged.wait_for(lock, kAskEvery, news);
    shared_.headAwaited = false;
    if (!hasNews)
        return false;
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

// Hands the head's hits over as they come until it is done, then moves the
// head on; its failure, if it failed.  False when the delivery stopped the
// run.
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
    return true;
}

} // namespace

OrderedScan::OrderedScan(Options options) : options_(options)
{
    options_.threads = std::max(1u, options_.threads);
    if (options_.window == 0)
        options_.window = 4 * std::size_t{options_.threads};
    options_.heldBytes = std::max<std::size_t>(options_.heldBytes, 1);
}

OrderedScan::Result OrderedScan::run(
    const Admit& admit, const ScanFile& scanFile, const FormHit& formHit, Delivery& delivery)
{
    Shared shared;
    shared.spareAtMost = kSpareHitsPerThread * options_.threads;
    Workers workers(shared, options_, scanFile, formHit);
    Caller caller(shared, workers, options_, admit);
    Result result;
    for (;;) {
        caller.fillWindow(result.files);
        if (result.files == caller.admitted())
            return result; // the list has ended and every file is handed over
        std::exception_ptr failure;
        if (!caller.handOverHead(delivery, failure)) {
            result.outcome = Outcome::Stopped;
            return result;
        }
        if (failure)
            std::rethrow_exception(failure);
        ++result.files;
    }
}

} // namespace merivand
