/*
 * Runs a search on its own thread and gathers what it finds in one pending state, guarded by a
 * mutex. The worker writes there through a Collector, and the window's thread drains it with
 * take(). Destruction stops the search and joins the worker, so the state outlives every write.
 */
#include "desktop/BackgroundSearch.h"

#include "platform/StartThread.h"

#include <utility>

namespace merivand {

class BackgroundSearch::Collector : public FoundHits {
public:
    explicit Collector(BackgroundSearch& search) : search_(search) {}

    void hit(ListedHit hit) override
    {
        const std::lock_guard lock(search_.mutex_);
        search_.pending_.hits.push_back(std::move(hit));
    }
    void searching(std::size_t searched, const std::string& path) override
    {
        const std::lock_guard lock(search_.mutex_);
        search_.pending_.searched = searched;
        search_.pending_.searching = path;
    }
    void passedOver(const PassedOver& passed) override
    {
        const std::lock_guard lock(search_.mutex_);
        search_.pending_.passedOver = passed;
    }

private:
    BackgroundSearch& search_;
};

BackgroundSearch::BackgroundSearch(Run run) : worker_(startThread([this, run = std::move(run)] { work(run); })) {}

BackgroundSearch::~BackgroundSearch()
{
    stop();
    wait();
}

void BackgroundSearch::work(Run run) noexcept
{
    std::exception_ptr failure;
    try {
        Collector collector(*this);
        run(collector, stopRequested_);
    } catch (...) {
        failure = std::current_exception();
    }
    // Set under the lock after the last hit, so a take that sees finished also gets the remaining
    // hits.
    const std::lock_guard lock(mutex_);
    pending_.failure = failure;
    pending_.finished = true;
}

BackgroundSearch::Taken BackgroundSearch::take()
{
    const std::lock_guard lock(mutex_);
    // Hits leave before the copy, so only they are consumed; counts, flag and failure stay for
    // later takes.
    std::vector<ListedHit> hits = std::exchange(pending_.hits, {});
    Taken taken = pending_;
    taken.hits = std::move(hits);
    return taken;
}

void BackgroundSearch::wait()
{
    if (worker_.joinable())
        worker_.join();
}

} // namespace merivand
