#pragma once

#include "scan/Admission.h"
#include "scan/OrderedScan.h"
#include "scan/OrderedScanShared.h"

#include <cstddef>
#include <exception>
#include <memory>
#include <vector>

namespace merivand::ordered {

class Workers;

// The calling thread's side of the ordered scan: admits files into the
// window and hands the head's hits over, in list order.
class Caller {
public:
    Caller(Shared& shared, Workers& workers, const OrderedScan::Options& options, const OrderedScan::Admit& admit)
        : shared_(shared), workers_(workers), options_(options), admit_(admit), admission_(options.window)
    {
    }

    // Admits files while the window has room, `done` files handed over.
    void fillWindow(std::size_t done);
    // Hands the head's hits over as they come until it is done, then moves
    // the head on; its failure, if it failed.  False when the delivery
    // stopped the run.
    bool handOverHead(OrderedScan::Delivery& delivery, std::exception_ptr& failure);
    std::size_t admitted() const { return admitted_; }

private:
    void publish(std::vector<std::shared_ptr<Slot>>& added, bool listEnded);
    bool takeHeadNews(Slot& slot, std::vector<OrderedScan::Hits>& found, bool& finished);

    Shared& shared_;
    Workers& workers_;
    const OrderedScan::Options& options_;
    const OrderedScan::Admit& admit_;
    Admission admission_;
    std::size_t admitted_ = 0;
    std::vector<OrderedScan::Hits> handedOver_; // the head's hits handed over last
    // Slots of files handed over whole, no longer held by a worker, for
    // files to come (at most a window's worth): a slot made and freed for
    // each of 100,000 small files cost this thread a tenth of its time.
    std::vector<std::shared_ptr<Slot>> retired_;
};

} // namespace merivand::ordered
