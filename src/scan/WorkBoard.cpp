/*
 * Guards the list of offers with one mutex, while the parts themselves are done outside it. help
 * counts a worker into an offer before releasing the lock and out again afterwards. withdraw first
 * marks the offer so that no further worker enters, then sleeps until that count is zero and
 * erases it.
 */
#include "scan/WorkBoard.h"

#include <algorithm>

namespace merivand {

void WorkBoard::offer(SharedWork& work, std::size_t parts)
{
    {
        std::lock_guard lock(mutex_);
        offers_.push_back({&work, 0, false});
    }
    if (wanted_)
        wanted_(parts);
}

void WorkBoard::withdraw(SharedWork& work)
{
    std::unique_lock lock(mutex_);
    const auto isIt = [&](const Offer& offer) { return offer.work == &work; };
    for (Offer& offer : offers_)
        if (isIt(offer))
            offer.withdrawn = true;
    left_.wait(lock, [&] {
        const auto it = std::find_if(offers_.begin(), offers_.end(), isIt);
        return it == offers_.end() || it->inside == 0;
    });
    std::erase_if(offers_, isIt);
}

bool WorkBoard::help(unsigned worker)
{
    SharedWork* work = nullptr;
    {
        std::lock_guard lock(mutex_);
        for (Offer& offer : offers_)
            if (!offer.withdrawn && offer.work->hasPart()) {
                ++offer.inside;
                work = offer.work;
                break;
            }
    }
    if (!work)
        return false;
    const bool helped = work->takePart(worker);
    std::lock_guard lock(mutex_);
    // The offer is looked up again by its work, since offers added or erased during the part may
    // have moved it within the vector.
    for (Offer& offer : offers_)
        if (offer.work == work && --offer.inside == 0)
            left_.notify_all();
    return helped;
}

bool WorkBoard::hasPart() const
{
    std::lock_guard lock(mutex_);
    return std::any_of(offers_.begin(), offers_.end(), [](const Offer& offer) { return !offer.withdrawn && offer.work->hasPart(); });
}

} // namespace merivand
