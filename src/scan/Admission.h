#pragma once

#include <chrono>
#include <cstddef>

namespace merivand {

// How the ordered scan admits the files of its list into the window of
// files in flight.  The window is filled up again once half of it is done,
// so that the workers are woken for several files at a time.  Naming a file
// may wait on the disk (a directory to read), so the files go to the
// workers as they are admitted: the first at once, then in batches twice
// as large each time.  A batch that is slow to fill while a worker is free
// for it goes out early: a walk through a cold tree names files more
// slowly than the workers scan them.  (Handing every file over alone would
// hand a directory of many tiny files from thread to thread file by file.)
class Admission {
public:
    using Clock = std::chrono::steady_clock;
    // How long a batch of admitted files is held back from a free worker.
    static constexpr std::chrono::milliseconds kBatchWaitsAtMost{1};

    explicit Admission(std::size_t window) : window_(window) {}

    // Whether the window is filled up again now, `admitted` files admitted
    // and `done` of them handed over; a refill starts with a batch of one.
    bool refills(std::size_t admitted, std::size_t done)
    {
        batch_ = 1;
        return admitted - done <= window_ / 2;
    }
    // Whether one more file fits into the window.
    bool hasRoom(std::size_t admitted, std::size_t done) const { return admitted < done + window_; }

    // Whether the batch goes to the workers now, `added` files in it after
    // one more was admitted; `now()` tells the time, `workWanted()` whether
    // a worker is free (each asked only where it matters).
    template <typename Now, typename WorkWanted>
    bool sendsBatch(std::size_t added, Now now, WorkWanted workWanted)
    {
        if (added == batch_) {
            batch_ *= 2;
            return true;
        }
        if (added == 1) {
            batchStarted_ = now();
            return false;
        }
        // A free worker is asked for first: while every worker is busy, the
        // clock is not read for each file admitted.
        return workWanted() && now() - batchStarted_ >= kBatchWaitsAtMost;
    }

private:
    std::size_t window_;
    std::size_t batch_ = 1;
    Clock::time_point batchStarted_; // when its first file was admitted
};

} // namespace merivand
