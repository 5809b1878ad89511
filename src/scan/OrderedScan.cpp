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

// The sink of the file scanned on the calling thread: its hits formed as
// they come, and handed over before each read of it, where the delivery
// is asked whether the run goes on.
class InTurnSink : public HitSink {
public:
    InTurnSink(const OrderedScan::File& file, const OrderedScan::FormHit& formHit, OrderedScan::Delivery& delivery)
        : file_(file), formHit_(formHit), delivery_(delivery)
    {
    }

    bool hit(const Hit& hit) override
    {
        formHit_(file_, hit, hits_);
        return true;
    }
    bool mayRead() override
    {
        handOver();
        stopped_ = !delivery_.goOn(file_);
        return !stopped_;
    }
    void handOver()
    {
        if (hits_.count() > 0)
            delivery_.deliver(file_, hits_);
        hits_.clear();
    }
    bool stopped() const { return stopped_; }

private:
    const OrderedScan::File& file_;
    const OrderedScan::FormHit& formHit_;
    OrderedScan::Delivery& delivery_;
    OrderedScan::Hits hits_;
    bool stopped_ = false;
};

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
    if (options_.threads == 1 && options_.onCallingThread)
        return runInTurn(admit, scanFile, formHit, delivery);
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

// A file that fails has the hits found before the failure handed over
// before its error leaves, as on the workers.
OrderedScan::Result OrderedScan::runInTurn(
    const Admit& admit, const ScanFile& scanFile, const FormHit& formHit, Delivery& delivery)
{
    Result result;
    for (;; ++result.files) {
        std::optional<std::string> name = admit(result.files);
        if (!name)
            return result;
        const File file{result.files, std::move(*name)};
        InTurnSink sink(file, formHit, delivery);
        try {
            scanFile(0, file, sink);
        } catch (...) {
            sink.handOver();
            throw;
        }
        sink.handOver();
        if (sink.stopped()) {
            result.outcome = Outcome::Stopped;
            return result;
        }
    }
}

} // namespace merivand
