/*
 * A thread sleeps in poll on two descriptors, the watch's and an eventfd; it applies the host's
 * events when the first wakes it and ends when the destructor writes to the second.
 */
#include "index/TreeWatchThread.h"

#include "index/TreeWatch.h"
#include "platform/Errors.h"
#include "platform/StartThread.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace merivand {

TreeWatchThread::TreeWatchThread(std::unique_ptr<TreeWatch> watch)
    : watch_(std::move(watch)), stop_(::eventfd(0, EFD_CLOEXEC))
{
    if (stop_ < 0)
        throw EInOutError(io::kNotEnoughMemory);
    // A constructor that throws runs no destructor, so the eventfd must be closed here.
    try {
        thread_ = startThread([this] { run(); });
    } catch (...) {
        ::close(stop_);
        throw;
    }
}

TreeWatchThread::~TreeWatchThread()
{
    const std::uint64_t one = 1;
    while (::write(stop_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    // Joined before the close, since run() still polls stop_ and uses watch_ until it returns.
    thread_.join();
    ::close(stop_);
}

void TreeWatchThread::run()
{
    for (;;) {
        pollfd waiting[2] = {{watch_->descriptor(), POLLIN, 0}, {stop_, POLLIN, 0}};
        if (::poll(waiting, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (waiting[1].revents)
            return;
        if (waiting[0].revents)
            watch_->processPending(0);
    }
}

} // namespace merivand
