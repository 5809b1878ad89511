#include "search/SearchRun.h"

#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/FileList.h"
#include "platform/HostFile.h"
#include "scan/LineScanner.h"
#include "scan/OrderedScan.h"
#include "search/SearchSource.h"
#include "workfiles/HitLocation.h"
#include "workfiles/ProgramState.h"
#include "workfiles/WorkFileCheck.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <fcntl.h>
#include <thread>
#include <vector>

namespace merivand {

namespace {

bool isOneOf(const std::vector<HostFile::FileIdentity>& files, const HostFile& file)
{
    std::optional<HostFile::FileIdentity> identity = identityOfFile(file.fd());
    return identity && std::find(files.begin(), files.end(), *identity) != files.end();
}

// A directory that could not be listed, or whose every matching file was
// left out because a hit location in it could not be written whole, would
// otherwise be searched as empty and reported as "no hits".
void requireSearchableListing(const FileList& list)
{
    if (list.readError() != 0)
        throwInOutError(list.readError(), toHostName(list.directory()).value_or(std::string()));
    if (list.names().empty() && list.leftOutTooLong() > 0)
        throw EInOutError(io::kPathNotFound);
}

// Thrown out of the scan when the observer stops the run; caught by the run.
struct RunStopped {};

// The observer's side of the run: the progress it is shown, and the question
// asked between files and between reads.
class Watch {
public:
    explicit Watch(SearchRunObserver* observer) : observer_(observer) {}

    SearchProgress progress;

    void stopPointReached() const
    {
        if (observer_ && observer_->stopRequested(progress))
            throw RunStopped{};
    }

private:
    SearchRunObserver* observer_;
};

void scanFile(LineScanner& scanner, HostFile& file, const ShortString& path, ProgramState& state, Watch& watch)
{
    std::uint64_t left = file.readLimit();
    SearchSource& source = SearchSource::current();
    auto read = [&](char* into, std::size_t size) -> std::size_t {
        watch.stopPointReached();
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, left));
        std::size_t got = want == 0 ? 0 : source.read(file, into, want);
        left -= got;
        return got;
    };
    auto writeHit = [&](std::string_view line, std::int64_t lineNumber) {
        state.dataFile.writeLine(line);
        state.jointFile.writeLine(formHitLocation(path.view(), lineNumber).view());
        ++watch.progress.hits;
    };
    scanner.scan(read, writeHit);
}

// A run abandoned by an error leaves DataFile and JointFile open, holding on
// disk the whole 128-byte buffers of what was written to them.  A failure of
// that write would have come before the run's own error had the lines gone
// out 128 bytes at a time, so it is the one reported.
[[noreturn]] void abandonRun(ProgramState& state)
{
    std::exception_ptr failure = std::current_exception();
    std::exception_ptr writeFailure;
    for (TextChannel* channel : {&state.dataFile, &state.jointFile}) {
        try {
            channel->writeWholeBuffers();
        } catch (const ProgramError&) {
            if (!writeFailure)
                writeFailure = std::current_exception();
        }
    }
    std::rethrow_exception(writeFailure ? writeFailure : failure);
}

// Scans every listed file in list order on the calling thread and writes
// its hits; false when the observer stopped the run.
bool scanFilesInTurn(ProgramState& state, SearchRunInputs& inputs, const ShortString& searchString,
    const std::vector<HostFile::FileIdentity>& workFiles, Watch& watch)
{
    LineScanner scanner(searchString.view(), inputs.caseSensitive);

    // The file index is counted in an int, so that a directory of more than
    // 32,767 files is searched to its end; the program-wide 16-bit counter
    // follows it.
    int fileIndex = 0;
    bool stopped = false;
    try {
        while (inputs.fileList.selectedIndex() == fileIndex) {
            watch.stopPointReached();
            inputs.setEdit1(inputs.fileList.selectedFullPath());
            const ShortString path = inputs.edit1();
            HostFile file = HostFile::openForReading(path.view());
            watch.progress.file = path;
            if (!isOneOf(workFiles, file))
                scanFile(scanner, file, path, state, watch);
            file.close();
            watch.progress.file = ShortString();
            ++fileIndex;
            watch.progress.filesSearched = fileIndex;
            state.fileIndex = static_cast<std::int16_t>(fileIndex);
            inputs.fileList.select(fileIndex);
        }
    } catch (const RunStopped&) {
        stopped = true; // the file being read was closed on the way out
    }
    return !stopped;
}

// Asks the host to start reading a file that is about to be scanned, so that
// on a cold disk the reads of the files in flight overlap.
void adviseReadAhead(const HostFile& file)
{
    constexpr off_t kAhead = 8 << 20;
    ::posix_fadvise(file.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
    ::posix_fadvise(file.fd(), 0, kAhead, POSIX_FADV_WILLNEED);
}

// The same scan with the files scanned on `inputs.threads` threads: the
// calling thread names the files (through the file list and Edit1, as the
// one-thread loop does) and writes the hits in list order, so the work files,
// an error and a stop come out as in the one-thread loop.  When the run
// ends early, Edit1, the selection and the file index are put back on the
// file where it ended, as the one-thread loop leaves them.
bool scanFilesOnThreads(ProgramState& state, SearchRunInputs& inputs, const ShortString& searchString,
    const std::vector<HostFile::FileIdentity>& workFiles, Watch& watch)
{
    const std::size_t listed = inputs.fileList.names().size();
    // Written by the calling thread when a file is admitted, before any
    // worker may take it; read by the worker that scans it.
    std::vector<ShortString> paths(listed);
    std::vector<LineScanner> scanners;
    scanners.reserve(inputs.threads);
    for (unsigned i = 0; i < inputs.threads; ++i)
        scanners.emplace_back(searchString.view(), inputs.caseSensitive);
    SearchSource& source = SearchSource::current();

    auto admit = [&](std::size_t index) {
        const int fileIndex = static_cast<int>(index);
        if (index > 0)
            inputs.fileList.select(fileIndex);
        if (index >= listed || inputs.fileList.selectedIndex() != fileIndex)
            return false;
        inputs.setEdit1(inputs.fileList.selectedFullPath());
        paths[index] = inputs.edit1();
        return true;
    };
    auto scanFile = [&](unsigned worker, std::size_t index, const OrderedScan::OnHit& onHit,
                        const std::function<bool()>& keepGoing) {
        HostFile file = HostFile::openForReading(paths[index].view());
        if (!isOneOf(workFiles, file)) {
            adviseReadAhead(file);
            std::uint64_t left = file.readLimit();
            auto read = [&](char* into, std::size_t size) -> std::size_t {
                if (!keepGoing())
                    return 0;
                std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(size, left));
                std::size_t got = want == 0 ? 0 : source.read(file, into, want);
                left -= got;
                return got;
            };
            scanners[worker].scan(read, onHit);
        }
        file.close();
    };
    auto deliver = [&](std::size_t index, std::string_view line, std::int64_t lineNumber) {
        state.dataFile.writeLine(line);
        state.jointFile.writeLine(formHitLocation(paths[index].view(), lineNumber).view());
        ++watch.progress.hits;
    };
    auto stopAt = [&](std::size_t index) {
        watch.progress.file = paths[index];
        watch.progress.filesSearched = static_cast<std::int64_t>(index);
        try {
            watch.stopPointReached();
        } catch (const RunStopped&) {
            return true;
        }
        return false;
    };
    auto endOn = [&](std::size_t index) {
        const int fileIndex = static_cast<int>(index);
        state.fileIndex = static_cast<std::int16_t>(fileIndex);
        inputs.fileList.select(fileIndex);
        if (inputs.fileList.selectedIndex() == fileIndex)
            inputs.setEdit1(inputs.fileList.selectedFullPath());
    };

    OrderedScan::Result result;
    try {
        result = OrderedScan({inputs.threads}).run(admit, scanFile, deliver, stopAt);
    } catch (...) {
        endOn(watch.progress.filesSearched);
        throw;
    }
    watch.progress.file = ShortString();
    watch.progress.filesSearched = static_cast<std::int64_t>(result.files);
    if (result.outcome == OrderedScan::Outcome::Stopped) {
        endOn(result.files);
        return false;
    }
    state.fileIndex = static_cast<std::int16_t>(static_cast<int>(result.files));
    return true;
}

// Scans every listed file in list order and writes its hits; false when
// the observer stopped the run.
bool scanFiles(ProgramState& state, SearchRunInputs& inputs, const ShortString& searchString)
{
    // DataFile and JointFile exist now; a listed file that is one of them is
    // passed over, or the run would read its own output.  PointerFile is
    // only bound: it is searched like any other file.
    const std::vector<HostFile::FileIdentity> workFiles = existingOutputFiles(state.paths);
    Watch watch(inputs.observer);
    watch.progress.filesListed = static_cast<std::int64_t>(inputs.fileList.names().size());
    if (inputs.threads <= 1)
        return scanFilesInTurn(state, inputs, searchString, workFiles, watch);
    return scanFilesOnThreads(state, inputs, searchString, workFiles, watch);
}

} // namespace

unsigned defaultSearchThreads()
{
    return std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
}

SearchRunResult runSearch(ProgramState& state, SearchRunInputs& inputs)
{
    state.fileIndex = 0;
    ShortString searchString(inputs.comboText.view());
    inputs.fileList.select(0);
    if (searchString.empty())
        return SearchRunResult::EmptySearchString;

    requireSearchableListing(inputs.fileList);
    requireUsableWorkFiles(state.paths);
    state.jointFile.bind(state.paths.jointFile);
    state.dataFile.bind(state.paths.dataFile);
    state.pointerFile.bind(state.paths.pointerFile);
    state.jointFile.openForWriting(TextChannel::Blocks::Large);
    state.dataFile.openForWriting(TextChannel::Blocks::Large);
    bool completed = false;
    try {
        completed = scanFiles(state, inputs, searchString);
        state.dataFile.flush();
        state.jointFile.flush();
    } catch (...) {
        abandonRun(state);
    }
    state.dataFile.close();
    state.jointFile.close();
    return completed ? SearchRunResult::Completed : SearchRunResult::Stopped;
}

} // namespace merivand
