#include "scan/OrderedScan.h"

#include "scan/OrderedScanCaller.h"
#include "scan/OrderedScanShared.h"
#include "scan/OrderedScanWorkers.h"

#include <algorithm>
#include <exception>

namespace merivand {

namespace {

// Hits handed over keep their memory for the workers' next hits, up to this
// many per thread: memory taken and given back chunk by chunk, on one thread
// and freed on another, cost the calling thread a fifth of its time with a
// million hits.
constexpr std::size_t kSpareHitsPerThread = 4;

} // namespace

OrderedScan::OrderedScan(Options options) : options_(options)
{
    options_.threads = std::max(1u, options_.threads);
    if (options_.window == 0)
        options_.window = 4 * std::size_t{options_.threads};
    options_.heldBytes = std::max<std::size_t>(options_.heldBytes, 1);
}

OrderedScan::Result OrderedScan::run(
    const Admit& admit, const ScanFile& scanFile, const FormHit& formHit, Delivery& delivery)
{
    ordered::Shared shared(options_.window);
    shared.spareAtMost = kSpareHitsPerThread * options_.threads;
    ordered::Workers workers(shared, options_, scanFile, formHit, board_);
    ordered::Caller caller(shared, workers, options_, admit);
    Result result;
    for (;;) {
        caller.fillWindow(result.files);
        if (result.files == caller.admitted())
            return result; // the list has ended and every file is handed over
        std::exception_ptr failure;
        if (!caller.handOverHead(result.files, delivery, failure)) {
            result.outcome = Outcome::Stopped;
            return result;
        }
        if (failure)
            std::rethrow_exception(failure);
        ++result.files;
    }
}

} // namespace merivand
