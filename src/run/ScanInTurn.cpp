#include "run/RunScope.h"

#include "platform/OpenDirectory.h"
#include "scan/OrderedScan.h"

#include <memory>
#include <optional>

namespace merivand {

namespace {

// The run on one thread: the ordered scan with one thread, on the calling
// thread itself.  Each file has its turn after the walk drew it and the
// stop was asked; its hits go to the sink before each read of it (where
// the stop is asked again) and once it is scanned.
class InTurnRun : public OrderedScan::Delivery {
public:
    explicit InTurnRun(RunScope& run);

    bool run();
    std::optional<std::string> admit(std::size_t index);
    void scanFile(const OrderedScan::File& admitted, HitSink& sink);
    bool goOn(const OrderedScan::File&) override { return !run_.stopRequested(); }
    void deliver(const OrderedScan::File& file, const OrderedScan::Hits& hits) override
    {
        run_.deliver(SearchedFile{file.index, file.name}, hits);
    }

private:
    RunScope& run_;
    FileScanner scanner_;
    OrderedScan scan_;
    // The file in turn: its path as the walk drew it, the directory it is
    // opened in by its name (none: by its path) and how.
    std::string drawn_;
    std::shared_ptr<const OpenDirectory> directory_;
    FileOpening opening_{};
    bool stoppedBeforeTurn_ = false;
};

InTurnRun::InTurnRun(RunScope& run)
    : run_(run),
      scanner_(run.request.searchString, run.request.caseSensitive, run.request.rules, LineScanner::kDefaultBlockSize,
          run.request.handOn),
      scan_({.threads = 1, .onCallingThread = true})
{
}

bool InTurnRun::run()
{
    SearchSink& sink = run_.sink;
    const OrderedScan::Result result = scan_.run([this](std::size_t index) { return admit(index); },
        [this](unsigned, const OrderedScan::File& file, HitSink& hits) { scanFile(file, hits); },
        [&sink](const OrderedScan::File& file, const Hit& hit, OrderedScan::Hits& hits) {
            formInto(sink, SearchedFile{file.index, file.name}, hit, hits);
        },
        *this);
    if (result.outcome == OrderedScan::Outcome::Stopped || stoppedBeforeTurn_)
        return false;
    // Stopped in the walk: on the file that would have come next.
    run_.at = result.files;
    return !run_.files.stopped();
}

// Between the walk's directories too: a tree of many empty ones is walked
// for a long time without a file.  The stop is asked before the file's
// turn comes to the sink.
std::optional<std::string> InTurnRun::admit(std::size_t index)
{
    const std::string* drawn = run_.files.next([this] { return !run_.stopRequested(); });
    if (!drawn)
        return std::nullopt;
    if (run_.stopRequested()) {
        stoppedBeforeTurn_ = true;
        run_.at = index;
        run_.atPath = *drawn;
        return std::nullopt;
    }
    drawn_ = *drawn;
    std::string path = drawn_;
    run_.sink.begin(index, path);
    directory_ = path == drawn_ ? run_.files.directory() : nullptr;
    opening_ = run_.files.opening();
    run_.progress.setFile(path);
    run_.progress.bytesRead = 0;
    return path;
}

void InTurnRun::scanFile(const OrderedScan::File& admitted, HitSink& sink)
{
    const SearchedFile searched{admitted.index, admitted.name};
    try {
        const FileToScan toScan{
            searched, directory_ ? directory_->fd() : -1, scanner_, run_.progress.bytesRead, SIZE_MAX, opening_};
        if (!scanOneFile(run_, toScan, sink)) {
            run_.at = admitted.index;
            run_.atPath = drawn_;
            return;
        }
    } catch (...) {
        run_.at = admitted.index;
        run_.atPath = admitted.name;
        throw;
    }
    run_.progress.setFile({});
    ++run_.progress.filesSearched;
}

Seam<const OneThreadScan>& scanSeam();

} // namespace

bool scanFilesInTurn(RunScope& run)
{
    InTurnRun inTurn(run);
    return inTurn.run();
}

namespace {

Seam<const OneThreadScan>& scanSeam()
{
    static const OneThreadScan real{scanFilesInTurn};
    static Seam<const OneThreadScan> seam(real);
    return seam;
}

} // namespace

FilesScan oneThreadScan()
{
    return scanSeam().current().scan;
}

ScopedOneThreadScan::ScopedOneThreadScan(FilesScan scan) : held_{scan}, scope_(scanSeam(), held_)
{
}

} // namespace merivand
