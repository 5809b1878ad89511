#pragma once

#include "desktop/ListedHit.h"
#include "exclude/LeftOutCount.h"

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace merivand {

// Where a search on the worker thread hands what it finds.  Called on that
// thread only.
class FoundHits {
public:
    virtual ~FoundHits() = default;
    virtual void hit(ListedHit hit) = 0;
    // A file is being searched now (its path, program bytes); `searched`
    // files are done.
    virtual void searching(std::size_t searched, const std::string& path) = 0;
    // What the run passed over: unreadable files and folders (the first
    // few of those files named), binary files, and what its rules left out.
    struct PassedOver {
        std::size_t unreadable = 0;
        std::size_t binary = 0;
        std::vector<std::string> firstUnreadable;
        LeftOutCount leftOut{};
    };
    virtual void passedOver(const PassedOver& passed) = 0;
};

// One search of the desktop window, run on a worker thread of its own so
// that the window goes on drawing and answering meanwhile.  The worker
// hands its hits over as it finds them; the window takes them from its
// own thread whenever it likes (take()), in the order found.  The search
// sees `stopRequested` become true when stop() is called (or the search is
// destroyed) and ends as soon as it can; the destructor waits for it.
class BackgroundSearch {
public:
    using Run = std::function<void(FoundHits& found, const std::atomic<bool>& stopRequested)>;

    struct Taken {
        std::vector<ListedHit> hits; // found since the last take
        std::size_t searched = 0;    // files searched so far
        std::string searching;       // the file being searched now
        FoundHits::PassedOver passedOver;
        bool finished = false;       // the run has ended: nothing more comes
        std::exception_ptr failure;  // what the run threw, once finished
    };

    explicit BackgroundSearch(Run run);
    ~BackgroundSearch();
    BackgroundSearch(const BackgroundSearch&) = delete;
    BackgroundSearch& operator=(const BackgroundSearch&) = delete;

    void stop() { stopRequested_ = true; }
    bool stopRequested() const { return stopRequested_; }
    // What came since the last take, and where the run stands.
    Taken take();
    // Waits until the run has ended (tests and the window's close).
    void wait();

private:
    class Collector;
    void work(Run run) noexcept;

    std::atomic<bool> stopRequested_ = false;
    std::mutex mutex_;
    Taken pending_;
    std::thread worker_;
};

} // namespace merivand
