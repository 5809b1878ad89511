#pragma once

#include "scan/Admission.h"
#include "scan/OrderedScan.h"
#include "scan/OrderedScanShared.h"

#include <cstddef>
#include <exception>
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
    // Hands the hits of file `head` over as they come until it is done; its
    // failure, if it failed.  False when the delivery stopped the run.
    bool handOverHead(std::size_t head, OrderedScan::Delivery& delivery, std::exception_ptr& failure);
    std::size_t admitted() const { return admitted_; }

private:
    void publish(std::size_t added, bool listEnded);
    bool awaitNews(Slot& slot);
    bool takeHeadNews(Slot& slot);

    Shared& shared_;
    Workers& workers_;
    const OrderedScan::Options& options_;
    const OrderedScan::Admit& admit_;
    Admission admission_;
    std::size_t admitted_ = 0;
    bool listEnded_ = false;
    std::vector<OrderedScan::Hits> handedOver_; // the head's hits handed over last
};

} // namespace merivand::ordered
