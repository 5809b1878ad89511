#include "run/RunScope.h"

#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "run/SearchSource.h"
#include "scan/PatternSearch.h"

#include <algorithm>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>

namespace merivand {

namespace {

// The file whose end the scanning thread hands over (scanOneFile).
thread_local const FileEnd* fileEnd = nullptr;

// The hits of a file on its scanning thread, counted on their way to the
// sink of the scan.
// With firstOnly the scan ends at the first hit, which is no stop of the run.
class CountedHits : public HitSink {
public:
    CountedHits(HitSink& inner, bool firstOnly) : inner_(inner), firstOnly_(firstOnly) {}
    bool hit(const Hit& hit) override
    {
        ++count;
        if (!inner_.hit(hit))
            return false;
        endedAtFirst = firstOnly_;
        return !firstOnly_;
    }
    bool mayRead() override { return inner_.mayRead(); }

    std::int64_t count = 0;
    bool endedAtFirst = false;

private:
    HitSink& inner_;
    const bool firstOnly_;
};

// Whether `bytesRead` are every byte the file had at its open (an empty
// file's limit is the one of a pseudo file's, which says no length).
bool readWhole(const HostFile& file, std::uint64_t bytesRead)
{
    return bytesRead == file.readLimit() || (bytesRead == 0 && file.readLimit() == UINT64_MAX);
}

// Hands the end of the file to the sink of its scan (formInto).
void handEnd(HitSink& sink, const FileEnd& end)
{
    fileEnd = &end;
    sink.hit(Hit{kFileEndHit, 0, {}, {}});
}

// What the run's index says of the file: whether its status, taken by its
// name in its open directory as the run would open it, is the one the
// index learnt it with, and its bytes then lacked the search string or
// looked binary.  A file named by its path, in a directory that no longer
// names the chosen one, or one never searched (request.passOver) is opened
// as without an index.
IndexVerdict verdictOf(const RunScope& run, const FileToScan& toScan, struct stat& status)
{
    const RunIndex* index = run.request.index;
    const std::string_view path = toScan.file.path;
    if (!index || toScan.directoryFd < 0 || run.files.unreachableError(path) != 0)
        return IndexVerdict::Read;
    const std::optional<std::string> name = toHostName(path.substr(path.rfind('/') + 1));
    if (!name || ::fstatat(toScan.directoryFd, name->c_str(), &status, 0) != 0 || !S_ISREG(status.st_mode))
        return IndexVerdict::Read;
    const auto& passOver = run.request.passOver;
    const HostFile::FileIdentity identity{
        static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
    if (std::find(passOver.begin(), passOver.end(), identity) != passOver.end())
        return IndexVerdict::Read;
    return index->verdictOn(path, status);
}

// Ends the file as its scan would have ended, as the index says (searched
// as far as the sink can tell: known to hold no hit, or passed over as
// binary, the bytes the scan would have read counted); false when it is
// to be read.
bool endByVerdict(RunScope& run, const FileToScan& toScan, HitSink& sink)
{
    struct stat status {};
    const IndexVerdict verdict = verdictOf(run, toScan, status);
    if (verdict == IndexVerdict::Read)
        return false;
    FileEnd end;
    end.opened = true;
    end.bytesRead = static_cast<std::uint64_t>(status.st_size);
    if (verdict == IndexVerdict::Binary) {
        run.count(FileScanner::Outcome::Binary, toScan.file);
        end.passedOver = PassedOver::Binary;
        end.bytesRead = std::min<std::uint64_t>(end.bytesRead, kDetectionBytes);
    }
    handEnd(sink, end);
    return true;
}

// How a scan that read `bytesRead` of `file` ended, for the index.
FileRecording::Ending endingOf(FileScanner::Outcome outcome, const HostFile& file, std::uint64_t bytesRead)
{
    const bool whole = readWhole(file, bytesRead);
    if (outcome == FileScanner::Outcome::Binary)
        return whole ? FileRecording::Ending::Whole : FileRecording::Ending::Binary;
    return outcome == FileScanner::Outcome::Scanned && whole ? FileRecording::Ending::Whole
                                                            : FileRecording::Ending::Cut;
}

// Where the bytes of `file` go for the run's index, if anywhere.
FileRecording* recordingOf(const RunScope& run, const SearchedFile& searched, const HostFile& file)
{
    return run.request.index ? run.request.index->record(searched.path, file.fd()) : nullptr;
}

void markPassedOver(FileEnd& end, std::string& why, PassedOver reason, std::string message, int hostError = 0)
{
    why = std::move(message);
    end.passedOver = reason;
    end.error = why;
    end.hostError = hostError;
}

} // namespace

FileScanner::Outcome scanBytes(FileScanner& scanner, HostFile& file, std::string_view path, HitSink& sink,
    std::atomic<std::uint64_t>& bytesRead, std::size_t firstRead, FileRecording* recording, const FileSplit* split)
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
        if (recording)
            recording->add(into, got);
        return got;
    };
    try {
        if (split && !recording && splitsFile(file))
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

// Scans the bytes of the open `file` into `hits`, and says in `end` how it
// went; a failure that is not passed over leaves it.
FileScanner::Outcome scanOpenFile(
    RunScope& run, const FileToScan& toScan, HostFile& file, CountedHits& hits, FileEnd& end, std::string& why)
{
    const SearchedFile& searched = toScan.file;
    FileScanner::Outcome outcome = FileScanner::Outcome::Scanned;
    end.opened = true;
    FileRecording* recording = recordingOf(run, searched, file);
    try {
        outcome =
            scanBytes(toScan.scanner, file, searched.path, hits, toScan.bytesRead, toScan.firstRead, recording,
                toScan.split);
        if (recording)
            recording->end(endingOf(outcome, file, toScan.bytesRead));
    } catch (const EReadFailed& failure) {
        if (recording)
            recording->end(FileRecording::Ending::Cut);
        if (!passOverUnreadable(run, searched))
            throw;
        markPassedOver(end, why, PassedOver::Unreadable, failure.message(), failure.hostError());
    } catch (const PatternWorkExceeded& exceeded) {
        if (recording)
            recording->end(FileRecording::Ending::Cut);
        if (!run.files.searchesOperands())
            throw;
        run.sink.passedOver(searched, PassedOver::TooMuchWork);
        markPassedOver(end, why, PassedOver::TooMuchWork, exceeded.message());
    }
    if (outcome == FileScanner::Outcome::Stopped && hits.endedAtFirst)
        outcome = FileScanner::Outcome::Scanned;
    run.count(outcome, searched);
    if (outcome == FileScanner::Outcome::Binary)
        end.passedOver = PassedOver::Binary;
    end.bytesRead = toScan.bytesRead.load(std::memory_order_relaxed);
    return outcome;
}

bool scanOneFile(RunScope& run, const FileToScan& toScan, HitSink& sink)
{
    const SearchedFile& searched = toScan.file;
    if (endByVerdict(run, toScan, sink))
        return true;
    NotOpened notOpened;
    std::string why;
    std::optional<HostFile> file =
        openSearchedFile(searched.path, searched.index, toScan.opening, toScan.directoryFd, run.files, notOpened);
    CountedHits hits(sink, run.request.firstHitOnly);
    FileEnd end;
    if (!file) {
        run.sink.passedOver(searched, notOpened.why);
        markPassedOver(end, why, notOpened.why, std::move(notOpened.message), notOpened.hostError);
    }
    FileScanner::Outcome outcome = FileScanner::Outcome::Scanned;
    if (file && run.isPassedOver(*file)) {
        run.sink.passedOver(searched, PassedOver::Output);
        end.passedOver = PassedOver::Output;
    } else if (file) {
        outcome = scanOpenFile(run, toScan, *file, hits, end, why);
    }
    if (file)
        file->close();
    if (outcome == FileScanner::Outcome::Stopped)
        return false;
    end.hitLines = hits.count;
    handEnd(sink, end);
    return true;
}

} // namespace merivand
