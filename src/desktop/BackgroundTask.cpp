/*
 * Runs one piece of work on its own thread, which reports into a mutex-guarded state that callers
 * copy out, and joins it on destruction.
 */
#include "desktop/BackgroundTask.h"

#include "platform/StartThread.h"

namespace merivand {

void BackgroundTask::Progress::operator()(std::size_t done, const std::string& current)
{
    const std::lock_guard lock(task_.mutex_);
    task_.state_.done = done;
    task_.state_.current = current;
}

BackgroundTask::BackgroundTask(Work work) : worker_(startThread([this, work = std::move(work)] { run(work); })) {}

BackgroundTask::~BackgroundTask()
{
    stop();
    wait();
}

void BackgroundTask::run(const Work& work) noexcept
{
    std::exception_ptr failure;
    try {
        Progress progress(*this);
        work(progress, stopRequested_);
    } catch (...) {
        failure = std::current_exception();
    }
    // Failure and finished change under one lock, so a state that says finished already holds what
    // the work threw.
    const std::lock_guard lock(mutex_);
    state_.failure = failure;
    state_.finished = true;
}

BackgroundTask::State BackgroundTask::state()
{
    const std::lock_guard lock(mutex_);
    return state_;
}

void BackgroundTask::wait()
{
    if (worker_.joinable())
        worker_.join();
}

} // namespace merivand
