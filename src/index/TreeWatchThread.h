#pragma once

#include <memory>
#include <thread>

namespace merivand {

class TreeWatch;

// Runs a TreeWatch on a thread of its own, which reads the host's events
// as they come, so that its queue does not fill while no one asks.  Ends
// the thread, and the watch, when it goes.
class TreeWatchThread {
public:
    // Raises "not enough memory" (8) when the host makes no thread.
    explicit TreeWatchThread(std::unique_ptr<TreeWatch> watch);
    ~TreeWatchThread();
    TreeWatchThread(const TreeWatchThread&) = delete;
    TreeWatchThread& operator=(const TreeWatchThread&) = delete;

    TreeWatch& watch() const { return *watch_; }

private:
    void run();

    std::unique_ptr<TreeWatch> watch_;
    int stop_; // an eventfd, written to end the thread
    std::thread thread_;
};

} // namespace merivand
