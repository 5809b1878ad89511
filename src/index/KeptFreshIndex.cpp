#include "index/KeptFreshIndex.h"

#include "index/LiveIndex.h"

namespace merivand {

void KeptFreshIndex::start(const SearchRequest& request, std::string_view chosenPrefix)
{
    request_ = request;
    index_.start(request, chosenPrefix);
}

void KeptFreshIndex::finish(bool completed) noexcept
{
    index_.finish(completed);
    try {
        if (completed && request_)
            live_.keepFresh(*request_);
    } catch (...) {
        // Without memory for the request the tree is not kept fresh: the
        // next search reads what changed itself.
    }
    request_.reset();
}

} // namespace merivand
