// The run's files scanned one by one on the calling thread, as the run on
// one thread scanned them before it was the ordered scan with one thread:
// the oracle of that run's questions, turns and hand-overs.
#include "FilesOneByOne.h"

#include "run/RunScope.h"

#include "platform/Errors.h"
#include "platform/OpenDirectory.h"
#include "run/SearchSource.h"
#include "scan/PatternSearch.h"

#include <optional>

namespace merivand {

namespace {

// The hits of the file scanned on the calling thread.  They go to the sink
// before each read of the file and once it is scanned, so that whenever
// the stop is asked or a read fails the sink holds what handing each hit
// on as it came would have given it.
class HitsInTurn : public HitSink {
public:
    HitsInTurn(RunScope& run, const SearchedFile& file) : run_(run), file_(file) {}

    bool hit(const Hit& hit) override
    {
        formInto(run_.sink, file_, hit, hits_);
        return true;
    }
    bool mayRead() override
    {
        handOver();
        return !run_.stopRequested();
    }
    void handOver()
    {
        if (hits_.count() > 0)
            run_.deliver(file_, hits_);
        hits_.clear();
    }

private:
    RunScope& run_;
    const SearchedFile& file_;
    FormedHits hits_;
};

// Scans file `index` of the run, at `drawn` (`path` takes its path as the
// sink names it), on the calling thread; false when the run
// was stopped in it (the file is closed on the way out).
bool scanFileInTurn(RunScope& run, FileScanner& scanner, std::size_t index, const std::string& drawn, std::string& path)
{
    path.assign(drawn);
    run.sink.begin(index, path);
    const SearchedFile searched{index, path};
    const OpenDirectory* directory = path == drawn ? run.files.directory().get() : nullptr;
    run.progress.setFile(searched.path);
    run.progress.bytesRead = 0;
    HitsInTurn hits(run, searched);
    try {
        const FileToScan toScan{
            searched, directory ? directory->fd() : -1, scanner, run.progress.bytesRead, SIZE_MAX, run.files.opening()};
        if (!scanOneFile(run, toScan, hits))
            return false;
    } catch (const ProgramError&) {
        // The hits found before the failure are handed over, as a run on
        // threads hands them over: a pattern that took too long on a line
        // fails between two questions of the sink.
        hits.handOver();
        throw;
    }
    hits.handOver();
    run.progress.setFile({});
    ++run.progress.filesSearched;
    return true;
}

} // namespace

bool scanFilesOneByOne(RunScope& run)
{
    const SearchRequest& request = run.request;
    FileScanner scanner(
        request.searchString, request.caseSensitive, request.rules, LineScanner::kDefaultBlockSize, request.handOn);
    // Between the walk's directories too: a tree of many empty ones is
    // walked for a long time without a file.
    const auto walkOn = [&] { return !run.stopRequested(); };
    std::size_t index = 0;
    std::string path; // the file's as the sink names it, in a buffer kept from file to file
    for (; const std::string* drawn = run.files.next(walkOn); ++index) {
        try {
            if (run.stopRequested() || !scanFileInTurn(run, scanner, index, *drawn, path)) {
                run.at = index;
                run.atPath = *drawn;
                return false;
            }
        } catch (...) {
            run.at = index;
            run.atPath = path;
            throw;
        }
    }
    // Stopped in the walk: on the file that would have come next.
    run.at = index;
    return !run.files.stopped();
}

} // namespace merivand
