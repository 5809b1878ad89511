#pragma once

#include "scan/OrderedScan.h"
#include "scan/OrderedScanShared.h"

#include <atomic>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace merivand::ordered {

// The worker threads, started as files come that no waiting worker is free
// for, up to the thread count: a list of a few small files is not scanned
// by more threads than it needs.  A thread the host cannot make leaves the
// scan to those made (none made: EInOutError "not enough memory", 8).  Each takes up the earliest file not yet
// started, scans it and hands its hits to its slot; with no file to take
// up, it helps with the work offered on the board, and waits for either.
// Gives the scan up and waits for every worker to end, however run() ends.
class Workers {
public:
    Workers(Shared& shared, const OrderedScan::Options& options, const OrderedScan::ScanFile& scanFile,
        const OrderedScan::FormHit& formHit, WorkBoard& board);
    ~Workers();
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;

    // Has `files` files just admitted taken up, `waiting` workers waiting
    // for work when they were: wakes one of those (which wakes the next, as
    // long as files are left), and starts new workers for the files no
    // worker is free for.
    void takeUp(std::size_t files, std::size_t waiting);

    // Whether a file handed over now would be taken up at once: a worker
    // waits for one, or another may still be started.
    bool wantWork() const
    {
        return started_.load(std::memory_order_relaxed) < most_.load(std::memory_order_relaxed)
            || shared_.waitingForWork.load(std::memory_order_relaxed) > 0;
    }

    // On any thread: `parts` parts of work were offered on the board; wakes
    // the waiting workers and starts as many more as there are parts, up
    // to the thread count.
    void helpWanted(std::size_t parts);

private:
    void start();

    Shared& shared_;
    const OrderedScan::Options& options_;
    const OrderedScan::ScanFile& scanFile_;
    const OrderedScan::FormHit& formHit_;
    WorkBoard& board_;
    std::mutex startMutex_; // threads_ and closed_ are changed under it
    std::vector<std::thread> threads_;
    bool closed_ = false; // the scan is given up: no thread is started
    std::atomic<std::size_t> started_{0};
    std::atomic<std::size_t> most_; // the thread count, or fewer once the host made no more
};

} // namespace merivand::ordered
