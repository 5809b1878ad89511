#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace merivand {

// One piece of work of the desktop window that goes through many files
// (the plan of a replace, its writing, its undo), run on a worker thread
// of its own so that the window goes on drawing and answering.  The work
// tells where it is (progress()); the window asks (state()) whenever it
// likes.  The work sees `stop` become true when stop() is called (or the
// task is destroyed) and ends as soon as it can; the destructor waits for
// it.  What the work makes it leaves where its caller gave it room: once
// state() says finished, the worker touches nothing more.
class BackgroundTask {
public:
    class Progress {
    public:
        // `done` of the task's files are done; `current` (program bytes)
        // is the one it is on now.
        void operator()(std::size_t done, const std::string& current);

    private:
        friend class BackgroundTask;
        explicit Progress(BackgroundTask& task) : task_(task) {}
        BackgroundTask& task_;
    };
    using Work = std::function<void(Progress& progress, const std::atomic<bool>& stop)>;

    struct State {
        std::size_t done = 0;
        std::string current;
        bool finished = false;
        std::exception_ptr failure; // what the work threw, once finished
    };

    explicit BackgroundTask(Work work);
    ~BackgroundTask();
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    void stop() { stopRequested_ = true; }
    bool stopRequested() const { return stopRequested_; }
    State state();
    // Waits until the work has ended (tests and the window's close).
    void wait();

private:
    void run(const Work& work) noexcept;

    std::atomic<bool> stopRequested_ = false;
    std::mutex mutex_;
    State state_;
    std::thread worker_;
};

} // namespace merivand
