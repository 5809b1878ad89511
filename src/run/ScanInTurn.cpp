#include "run/RunScope.h"

#include "platform/Errors.h"
#include "platform/OpenDirectory.h"
#include "run/SearchSource.h"
#include "scan/PatternSearch.h"

#include <optional>

namespace merivand {

FileScanner::Outcome scanBytes(FileScanner& scanner, HostFile& file, std::string_view path, HitSink& sink,
    std::atomic<std::uint64_t>& bytesRead, std::size_t firstRead)
{
    std::uint64_t left = file.readLimit();
    SearchSource& source = SearchSource::current();
    std::size_t most = firstRead;
    auto read = [&](char* into, std::size_t size) -> std::size_t {
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(std::min(size, most), left));
        most = SIZE_MAX;
        std::size_t got = 0;
        try {
            got = want == 0 ? 0 : source.read(file, into, want);
        } catch (const EInOutError& error) {
            throw EReadFailed(error);
        }
        left -= got;
        bytesRead.fetch_add(got, std::memory_order_relaxed);
        return got;
    };
    try {
        return scanner.scan(read, sink);
    } catch (const PatternWorkExceeded& exceeded) {
        throw PatternWorkExceeded(exceeded.lineNumber(), path);
    }
}

bool passOverUnreadable(RunScope& run, const SearchedFile& file)
{
    if (!run.files.passesOverUnreadable())
        return false;
    run.files.skipFile(file.index, file.path);
    run.sink.passedOver(file, PassedOver::Unreadable);
    return true;
}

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
        run_.sink.form(file_, hit, hits_);
        ++hitLines_;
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
    // The file is done: its last hits and the sink's word on it go.
    void end(FileEnd& end)
    {
        end.hitLines = hitLines_;
        run_.sink.formEnd(file_, end, hits_);
        handOver();
    }

private:
    RunScope& run_;
    const SearchedFile& file_;
    FormedHits hits_;
    std::int64_t hitLines_ = 0;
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
    std::string why;
    std::optional<HostFile> file =
        openSearchedFile(searched.path, searched.index, directory ? directory->fd() : -1, run.files, why);
    run.progress.setFile(searched.path);
    run.progress.bytesRead = 0;
    HitsInTurn hits(run, searched);
    FileEnd end;
    if (!file) {
        run.sink.passedOver(searched, PassedOver::Unreadable);
        end.passedOver = PassedOver::Unreadable;
        end.error = why;
    }
    if (file && !run.isPassedOver(*file)) {
        FileScanner::Outcome outcome = FileScanner::Outcome::Scanned;
        try {
            outcome = scanBytes(scanner, *file, searched.path, hits, run.progress.bytesRead);
        } catch (const ProgramError& error) {
            // The hits found before the failure are handed over, as a run on
            // threads hands them over: a pattern that took too long on a
            // line fails between two questions of the sink.
            hits.handOver();
            if (!dynamic_cast<const EReadFailed*>(&error) || !passOverUnreadable(run, searched))
                throw;
            why = error.message();
            end.passedOver = PassedOver::Unreadable;
            end.error = why;
        }
        if (outcome == FileScanner::Outcome::Stopped)
            return false;
        run.count(outcome, searched);
        if (outcome == FileScanner::Outcome::Binary)
            end.passedOver = PassedOver::Binary;
        end.bytesRead = run.progress.bytesRead;
    }
    hits.end(end);
    if (file)
        file->close();
    run.progress.setFile({});
    ++run.progress.filesSearched;
    return true;
}

} // namespace

bool scanFilesInTurn(RunScope& run)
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
