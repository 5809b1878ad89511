#include "run/RunScope.h"

#include "platform/Errors.h"
#include "run/SearchSource.h"
#include "scan/PatternSearch.h"

#include <optional>

namespace merivand {

namespace {

// The file whose end the scanning thread hands over (scanOneFile).
thread_local const FileEnd* fileEnd = nullptr;

// The hits of a file on its scanning thread, counted on their way to the
// sink of the scan.
class CountedHits : public HitSink {
public:
    explicit CountedHits(HitSink& inner) : inner_(inner) {}
    bool hit(const Hit& hit) override
    {
        ++count;
        return inner_.hit(hit);
    }
    bool mayRead() override { return inner_.mayRead(); }

    std::int64_t count = 0;

private:
    HitSink& inner_;
};

void markUnreadable(FileEnd& end, std::string& why, std::string message)
{
    why = std::move(message);
    end.passedOver = PassedOver::Unreadable;
    end.error = why;
}

} // namespace

FileScanner::Outcome scanBytes(FileScanner& scanner, HostFile& file, std::string_view path, HitSink& sink,
    std::atomic<std::uint64_t>& bytesRead, std::size_t firstRead, const FileSplit* split)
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
        if (split && splitsFile(file))
            return scanInPieces(*split, scanner, file, read, sink, bytesRead);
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

void formInto(const SearchSink& sink, const SearchedFile& file, const Hit& hit, FormedHits& into)
{
    if (hit.lineNumber == kFileEndHit)
        sink.formEnd(file, *fileEnd, into);
    else
        sink.form(file, hit, into);
}

bool scanOneFile(RunScope& run, const FileToScan& toScan, HitSink& sink)
{
    const SearchedFile& searched = toScan.file;
    std::string why;
    std::optional<HostFile> file = openSearchedFile(searched.path, searched.index, toScan.directoryFd, run.files, why);
    CountedHits hits(sink);
    FileEnd end;
    if (!file) {
        run.sink.passedOver(searched, PassedOver::Unreadable);
        markUnreadable(end, why, why);
    }
    FileScanner::Outcome outcome = FileScanner::Outcome::Scanned;
    if (file && !run.isPassedOver(*file)) {
        try {
            outcome = scanBytes(
                toScan.scanner, *file, searched.path, hits, toScan.bytesRead, toScan.firstRead, toScan.split);
        } catch (const EReadFailed& failure) {
            if (!passOverUnreadable(run, searched))
                throw;
            markUnreadable(end, why, failure.message());
        }
        run.count(outcome, searched);
        if (outcome == FileScanner::Outcome::Binary)
            end.passedOver = PassedOver::Binary;
        end.bytesRead = toScan.bytesRead.load(std::memory_order_relaxed);
    }
    if (file)
        file->close();
    if (outcome == FileScanner::Outcome::Stopped)
        return false;
    end.hitLines = hits.count;
    fileEnd = &end;
    sink.hit(Hit{kFileEndHit, 0, {}, {}});
    return true;
}

} // namespace merivand
