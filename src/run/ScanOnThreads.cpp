#include "run/RunScope.h"

#include "platform/OpenDirectory.h"
#include "platform/ProcessLimits.h"
#include "platform/TreeWarmer.h"
#include "run/WorkerDirectories.h"
#include "scan/OrderedScan.h"

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace merivand {

namespace {

// The first read of a file scanned on a worker thread: one page.
constexpr std::size_t kFirstRead = 4096;

// Threads that read the directories of a tree ahead of a threaded run's walk.
constexpr unsigned kWarmingThreads = 4;

// Each file in flight may hold its directory open: the window leaves this
// many of the process's open files to everything else (the files being
// read, the walk's levels, the read-ahead).
constexpr std::size_t kOpenFilesKeptFree = 256;
// Files in flight: enough that the workers seldom run out of small files
// between two refills of the window.  Each refill finds the workers of a
// directory of many tiny files idle and wakes them one after the other,
// so fewer refills search 100,000 such files in half the time of 64 per
// thread (measured with bench/compare); a file in flight holds little
// more than its name, and the hits they hold are bounded apart from it.
constexpr std::size_t kFilesInFlightPerThread = 1024;

// The scan with the files scanned on request.threads threads: the calling
// thread draws the files in turn and hands their hits to the sink in the
// run's order, so that the sink receives what the one-thread scan gives it.
class ThreadedRun : public OrderedScan::Delivery {
public:
    explicit ThreadedRun(RunScope& run);

    OrderedScan::Result run();
    std::optional<std::string> admit(std::size_t index);
    void scanFile(unsigned worker, const OrderedScan::File& admitted, HitSink& sink);
    bool goOn(const OrderedScan::File& head) override;
    void deliver(const OrderedScan::File& file, const OrderedScan::Hits& hits) override
    {
        run_.deliver(SearchedFile{file.index, file.name}, hits);
    }

private:
    RunScope& run_;
    const unsigned threads_;
    const std::size_t window_;
    OrderedScan scan_;
    std::deque<FileScanner> scanners_; // one per worker
    // Bytes read of each file in flight, at its index modulo the window: a
    // place is taken again only once the file before in it is done.
    std::vector<std::atomic<std::uint64_t>> bytesRead_;
    // The directory each file in flight is opened in, likewise, and its
    // number in the run.
    std::vector<std::shared_ptr<const OpenDirectory>> directories_;
    std::vector<std::size_t> directoryNumbers_;
    std::vector<FileOpening> openings_; // and how it is opened
    // Where the workers reach them; the workers have ended before it goes.
    WorkerDirectories workerDirectories_;
    // With Subfolders the directories below are read ahead meanwhile, so
    // that the walk that names the files keeps up with the workers.  The
    // threads reading ahead start once a worker has: where the host makes
    // few threads, the scan gets them first.
    std::optional<TreeWarmer> warmer_;

    // The directory of file `slot` in flight, in worker `worker`'s table.
    int directoryOf(unsigned worker, std::size_t slot)
    {
        return workerDirectories_.descriptorOf(worker, directories_[slot].get(), directoryNumbers_[slot]);
    }
};

ThreadedRun::ThreadedRun(RunScope& run)
    : run_(run), threads_(run.request.threads), window_(filesInFlight(threads_)), scan_({threads_, window_}),
      bytesRead_(window_), directories_(window_), directoryNumbers_(window_), openings_(window_),
      workerDirectories_(threads_, run.files.walksTree())
{
    const SearchRequest& request = run.request;
    for (unsigned i = 0; i < threads_; ++i)
        scanners_.emplace_back(
            request.searchString, request.caseSensitive, request.rules, LineScanner::kDefaultBlockSize, request.handOn);
}

OrderedScan::Result ThreadedRun::run()
{
    SearchSink& sink = run_.sink;
    return scan_.run([this](std::size_t index) { return admit(index); },
            [this](unsigned worker, const OrderedScan::File& file, HitSink& sink) { scanFile(worker, file, sink); },
            [&sink](const OrderedScan::File& file, const Hit& hit, OrderedScan::Hits& hits) {
                formInto(sink, SearchedFile{file.index, file.name}, hit, hits);
            },
            *this);
}

std::optional<std::string> ThreadedRun::admit(std::size_t index)
{
    const std::string* drawn = run_.files.next([this] { return !run_.stopRequested(); });
    if (!drawn)
        return std::nullopt;
    bytesRead_[index % window_] = 0;
    std::string path = *drawn;
    run_.sink.begin(index, path);
    directories_[index % window_] = path == *drawn ? run_.files.directory() : nullptr;
    directoryNumbers_[index % window_] = run_.files.directoryNumber();
    openings_[index % window_] = run_.files.opening();
    return path;
}

// No read-ahead hint: the files in flight are read on the other threads
// meanwhile, and the host's own read-ahead keeps up with each; a hint for
// the whole file costs more processor time than it saves (measured with
// bench/compare, cold cache).  The first read asks for one page only: from
// a cold disk the host answers it after a small read and widens its
// read-ahead from there, where a first large read keeps the worker waiting
// for all of it while the other workers' first reads queue beside it
// (measured the same way: cold runs several ms faster; larger reads than the
// scanner's block were slower still).  A warm run pays one call more per
// file.
void ThreadedRun::scanFile(unsigned worker, const OrderedScan::File& admitted, HitSink& sink)
{
    const std::size_t slot = admitted.index % window_;
    const SearchedFile searched{admitted.index, admitted.name};
    const FileSplit split{scan_.board(), worker, [this](unsigned helper) -> FileScanner& { return scanners_[helper]; },
        run_.request.rules.anyLineEnd};
    scanOneFile(run_,
        {searched, directoryOf(worker, slot), scanners_[worker], bytesRead_[slot], kFirstRead, openings_[slot],
            threads_ > 1 ? &split : nullptr},
        sink);
}

bool ThreadedRun::goOn(const OrderedScan::File& head)
{
    if (run_.request.rules.subfolders && !warmer_)
        warmer_.emplace(run_.request.directory, run_.files.chosen(), kWarmingThreads);
    RunProgress& progress = run_.progress;
    if (run_.at != head.index || run_.atPath.empty()) {
        run_.at = head.index;
        run_.atPath = head.name;
        progress.setFile(head.name);
    }
    progress.bytesRead = bytesRead_[head.index % window_].load(std::memory_order_relaxed);
    progress.filesSearched = static_cast<std::int64_t>(head.index);
    return !run_.stopRequested();
}

} // namespace

std::size_t filesInFlight(unsigned threads)
{
    const std::size_t limit = openFileLimit();
    const std::size_t room = limit > kOpenFilesKeptFree ? limit - kOpenFilesKeptFree : 0;
    return std::clamp(room, 4 * std::size_t{threads}, kFilesInFlightPerThread * std::size_t{threads});
}

std::size_t openFilesOfARun(unsigned threads)
{
    return kFilesInFlightPerThread * std::size_t{threads} + kOpenFilesKeptFree;
}

bool scanFilesOnThreads(RunScope& run)
{
    ThreadedRun threaded(run);

    const OrderedScan::Result result = threaded.run();
    run.progress.setFile({});
    run.progress.filesSearched = static_cast<std::int64_t>(result.files);
    if (result.outcome == OrderedScan::Outcome::Stopped)
        return false;
    // Stopped in the walk: every file admitted was done, and the run is on
    // the one that would have come next.
    run.at = result.files;
    return !run.files.stopped();
}

} // namespace merivand
