#pragma once

#include "scan/SharedWork.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace merivand {

// The work an ordered scan's workers share beyond whole files: each offer
// is one file's SharedWork, taken part by part by workers that find no file
// to take up, the earliest offer first.
class WorkBoard {
public:
    // Told (on the offering thread) that `parts` parts were offered, so
    // that idle workers are woken and more started.
    using Wanted = std::function<void(std::size_t parts)>;

    void setWanted(Wanted wanted) { wanted_ = std::move(wanted); }

    // Offers `work`, of `parts` parts, until it is withdrawn.
    void offer(SharedWork& work, std::size_t parts);
    // Takes `work` off the board, once no worker is doing a part of it.
    void withdraw(SharedWork& work);
    // Does one part of the earliest offer that has one left, on worker
    // `worker`; false when none had.
    bool help(unsigned worker);
    // Whether an offer has a part left.
    bool hasPart() const;

private:
    struct Offer {
        SharedWork* work;
        std::size_t inside; // workers doing a part of it now
        bool withdrawn;     // no part of it is taken any more
    };

    mutable std::mutex mutex_;
    std::condition_variable left_; // a worker left a part
    std::vector<Offer> offers_;
    Wanted wanted_;
};

} // namespace merivand
