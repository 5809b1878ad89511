#include "index/LiveIndex.h"

#include "index/TreeWatch.h"
#include "platform/Errors.h"
#include "platform/OpenDirectory.h"
#include "platform/StartThread.h"
#include "run/StopToken.h"

#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace merivand {

LiveIndex::LiveIndex(std::string folder, std::uint64_t maxBytes)
    : index_(std::move(folder), maxBytes), wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (wake_ < 0)
        throw EInOutError(io::kNotEnoughMemory);
    try {
        thread_ = startThread([this] { run(); });
    } catch (...) {
        ::close(wake_);
        throw;
    }
}

LiveIndex::~LiveIndex()
{
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        stopping_ = true;
    }
    const std::uint64_t one = 1;
    while (::write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.join();
    ::close(wake_);
}

void LiveIndex::keepFresh(const SearchRequest& request)
{
    SearchRequest kept = request;
    kept.names = nullptr;
    kept.leftOut = nullptr;
    kept.progress = nullptr;
    kept.index = nullptr;
    {
        std::lock_guard lock(mutex_);
        next_ = std::move(kept);
        stopping_ = true;
    }
    const std::uint64_t one = 1;
    while (::write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

std::string LiveIndex::lostReason() const
{
    std::lock_guard lock(mutex_);
    return lost_;
}

void LiveIndex::run()
{
    bool due = false;    // a refresh owed: changes seen, or a new tree
    bool forced = false; // the new tree's: whatever the watch says
    for (;;) {
        const int watchFd = watch_ ? watch_->descriptor() : -1;
        // With a refresh owed, the changes are let settle first.
        if (waitForWake(watchFd, due ? kQuietMilliseconds : -1)) {
            std::optional<SearchRequest> next;
            {
                std::lock_guard lock(mutex_);
                if (stopped_)
                    return;
                next.swap(next_);
                stopping_ = false;
            }
            if (next) {
                request_ = std::move(*next);
                due = forced = startWatching();
            }
        } else if (due) {
            refresh(forced);
            due = forced = false;
        } else if (watch_) {
            due = true; // events wait: let them settle, then read them
        }
    }
}

// Waits for the wake eventfd (true, its count read) or, when it is given,
// the watch's descriptor or the time (false).
bool LiveIndex::waitForWake(int watchFd, int timeoutMs)
{
    pollfd waiting[2] = {{wake_, POLLIN, 0}, {watchFd, POLLIN, 0}};
    const nfds_t count = watchFd >= 0 && timeoutMs < 0 ? 2 : 1;
    while (::poll(waiting, count, timeoutMs) < 0 && errno == EINTR) {
    }
    if (!(waiting[0].revents & POLLIN))
        return false;
    std::uint64_t wakes = 0;
    while (::read(wake_, &wakes, sizeof wakes) < 0 && errno == EINTR) {
    }
    return true;
}

bool LiveIndex::startWatching()
{
    watch_.reset();
    if (!request_.open)
        request_.open = OpenDirectory::open(request_.directory);
    if (request_.open)
        watch_ = TreeWatch::start(request_.open);
    std::lock_guard lock(mutex_);
    lost_ = watch_ ? watch_->lostReason() : std::string("the directory cannot be watched");
    return request_.open != nullptr;
}

void LiveIndex::refresh(bool forced)
{
    bool changed = forced;
    if (watch_) {
        const TreeChanges changes = watch_->take();
        changed = changed || changes.everythingUnknown || !changes.paths.empty();
        if (const std::string lost = watch_->lostReason(); !lost.empty()) {
            watch_.reset();
            std::lock_guard lock(mutex_);
            lost_ = lost;
        }
    }
    if (!changed)
        return;
    // Each run lists the directory from its start: through a description
    // of its own, never by the path again.
    SearchRequest request = request_;
    request.open = request_.open->again();
    // In the background, on one thread: the searches in front keep the rest.
    request.threads = 1;
    if (request.open)
        index_.refresh(request, StopToken([this] { return stopping_.load(); }));
    ++refreshes_;
}

} // namespace merivand
