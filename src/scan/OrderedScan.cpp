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
// How often the calling thread asks StopAt while it waits.
constexpr std::chrono::milliseconds kAskEvery{20};

// One admitted file.  Guarded by the scan's mutex.
struct Slot {
    OrderedScan::File file;
    std::atomic<bool> head{false}; // its hits are being handed over
    bool started = false;
    bool finished = false;
    std::exception_ptr failure;
    std::deque<OrderedScan::Hits> found; // not yet taken
    std::size_t held = 0;                // bytes in `found`
    bool waitingForRoom = false;         // its worker waits on roomMade
};

struct Shared {
    std::mutex mutex;
    std::condition_variable workToDo;   // a slot to start, or the end
    std::condition_variable headChanged; // the head slot has news
    std::condition_variable roomMade;   // hits were taken, or the head moved
    std::deque<std::shared_ptr<Slot>> slots; // admitted, not yet all handed over; front is the head
    std::size_t held = 0;                     // bytes held by every slot
    std::size_t waitingForRoom = 0;           // workers waiting on roomMade
    bool listEnded = false;
    std::atomic<bool> givenUp{false};

    bool isHead(const Slot& slot) const { return !slots.empty() && slots.front().get() == &slot; }
};

// The error a worker throws into a scan that is given up.
struct GivenUp {};

void work(unsigned worker, Shared& shared, const OrderedScan::Options& options, const OrderedScan::ScanFile& scanFile,
    const OrderedScan::FormHit& formHit)
{
    for (;;) {
        std::shared_ptr<Slot> slot;
        {
            std::unique_lock lock(shared.mutex);
            shared.workToDo.wait(lock, [&] {
                if (shared.givenUp)
                    return true;
                for (const auto& s : shared.slots)
                    if (!s->started)
                        return true;
                return shared.listEnded;
            });
            if (shared.givenUp)
                return;
            for (const auto& s : shared.slots)
                if (!s->started) {
                    slot = s;
                    break;
                }
            if (!slot)
                return; // the list has ended and every file is taken
            slot->started = true;
        }

        OrderedScan::Hits hits;
        auto publish = [&] {
            std::unique_lock lock(shared.mutex);
            const std::size_t size = hits.bytes();
            slot->held += size;
            shared.held += size;
            slot->found.push_back(std::move(hits));
            hits = OrderedScan::Hits();
            if (shared.isHead(*slot))
                shared.headChanged.notify_one();
            // Wait for room: the head for its own hits to be taken, the
            // others for the head to take hits or move on.
            auto roomFound = [&] {
                return shared.givenUp
                    || (shared.isHead(*slot) ? slot->held < options.heldBytes : shared.held < options.heldBytes);
            };
            if (!roomFound()) {
                ++shared.waitingForRoom;
                slot->waitingForRoom = true;
                shared.roomMade.wait(lock, roomFound);
                slot->waitingForRoom = false;
                --shared.waitingForRoom;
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
        std::unique_lock lock(shared.mutex);
        if (failure && hits.count() > 0) {
            slot->held += hits.bytes();
            shared.held += hits.bytes();
            slot->found.push_back(std::move(hits));
        }
        slot->failure = failure;
        slot->finished = true;
        shared.headChanged.notify_one();
    }
}

// Gives the scan up and waits for every worker to end, however run() ends.
class Workers {
public:
    Workers(Shared& shared, const OrderedScan::Options& options, const OrderedScan::ScanFile& scanFile,
        const OrderedScan::FormHit& formHit)
        : shared_(shared)
    {
        threads_.reserve(options.threads);
        for (unsigned i = 0; i < options.threads; ++i)
            threads_.emplace_back(work, i, std::ref(shared), std::cref(options), std::cref(scanFile), std::cref(formHit));
    }
    ~Workers()
    {
        {
            std::lock_guard lock(shared_.mutex);
            shared_.givenUp = true;
        }
        shared_.workToDo.notify_all();
        shared_.roomMade.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

private:
    Shared& shared_;
    std::vector<std::thread> threads_;
};

} // namespace

OrderedScan::OrderedScan(Options options) : options_(options)
{
    options_.threads = std::max(1u, options_.threads);
    if (options_.window == 0)
        options_.window = 4 * std::size_t{options_.threads};
    options_.window = std::max<std::size_t>(options_.window, 1);
    options_.heldBytes = std::max<std::size_t>(options_.heldBytes, 1);
}

OrderedScan::Result OrderedScan::run(const Admit& admit, const ScanFile& scanFile, const FormHit& formHit,
    const Deliver& deliver, const StopAt& stopAt)
{
    Shared shared;
    Workers workers(shared, options_, scanFile, formHit);
    Result result;
    std::size_t admitted = 0;

    for (;;) {
        // Fill the window up again once half of it is done, so that the
        // workers are woken for several files at a time.
        bool listEnded = shared.listEnded;
        std::vector<std::shared_ptr<Slot>> added;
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
        }
        {
            std::lock_guard lock(shared.mutex);
            for (auto& slot : added)
                shared.slots.push_back(std::move(slot));
            shared.listEnded = listEnded;
        }
        for (std::size_t i = 0; i < added.size(); ++i)
            shared.workToDo.notify_one();
        if (listEnded)
            shared.workToDo.notify_all();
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
            std::deque<Hits> found;
            bool finished = false;
            bool wakeAll = false; // the head's worker waits for room
            std::size_t wake = 0; // else: the workers to wake
            if (stopAt(slot->file)) {
                result.outcome = Outcome::Stopped;
                return result;
            }
            {
                std::unique_lock lock(shared.mutex);
                auto news = [&] { return slot->finished || !slot->found.empty(); };
                if (!shared.headChanged.wait_for(lock, kAskEvery, news))
                    continue;
                found.swap(slot->found);
                finished = slot->finished;
                shared.held -= slot->held;
                // Wake the head's worker if it waits, else about as many of
                // the others as the room made lets on.
                wakeAll = slot->waitingForRoom;
                wake = std::min(shared.waitingForRoom, slot->held / kChunkBytes + 1);
                slot->held = 0;
            }
            if (wakeAll || wake > 0)
                shared.roomMade.notify_all();
            for (const Hits& hits : found)
                deliver(slot->file, hits);
            if (finished)
                break;
        }
        if (slot->failure)
            std::rethrow_exception(slot->failure);
        {
            std::lock_guard lock(shared.mutex);
            shared.slots.pop_front();
        }
        shared.roomMade.notify_all();
        ++result.files;
    }
}

} // namespace merivand
