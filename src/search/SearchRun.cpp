#include "search/SearchRun.h"

#include "app/ProgramState.h"
#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/FileList.h"
#include "platform/HostFile.h"
#include "platform/TreeWarmer.h"
#include "scan/LineScanner.h"
#include "scan/OrderedScan.h"
#include "scan/RuleScanner.h"
#include "search/SearchedFiles.h"
#include "search/SearchSource.h"
#include "workfiles/HitLocation.h"
#include "workfiles/WorkFileCheck.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <exception>
#include <optional>
#include <thread>
#include <vector>

namespace merivand {

namespace {

bool isOneOf(const std::vector<HostFile::FileIdentity>& files, const HostFile& file)
{
    return std::find(files.begin(), files.end(), file.identity()) != files.end();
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

    bool stopRequested() const { return observer_ && observer_->stopRequested(progress); }

    void stopPointReached() const
    {
        if (stopRequested())
            throw RunStopped{};
    }

private:
    SearchRunObserver* observer_;
};

// The scanner this run's rules call for: the program's own rules keep the
// scanner made for them, any other rule takes the rule scanner.
class RunScanner {
public:
    RunScanner(std::string_view searchString, bool caseSensitive, const ScanRules& rules)
    {
        if (rules.areTheProgramsOwn())
            own_.emplace(searchString, caseSensitive);
        else
            byRules_.emplace(searchString, caseSensitive, rules);
    }

    void scan(const LineScanner::ReadBlock& read, const LineScanner::OnHit& onHit)
    {
        if (own_)
            own_->scan(read, onHit);
        else
            byRules_->scan(read, onHit);
    }

private:
    std::optional<LineScanner> own_;
    std::optional<RuleScanner> byRules_;
};

// Hands one file's bytes to the scanner, asking `goOn` before each read and
// counting the bytes read in `bytesRead`.  The first read asks for no more
// than `firstRead` bytes.
template <typename GoOn, typename Count>
void scanBytes(RunScanner& scanner, HostFile& file, const GoOn& goOn, const LineScanner::OnHit& onHit,
    Count& bytesRead, std::size_t firstRead = SIZE_MAX)
{
    std::uint64_t left = file.readLimit();
    SearchSource& source = SearchSource::current();
    std::size_t most = firstRead;
    auto read = [&](char* into, std::size_t size) -> std::size_t {
        if (!goOn())
            return 0;
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(std::min(size, most), left));
        most = SIZE_MAX;
        std::size_t got = want == 0 ? 0 : source.read(file, into, want);
        left -= got;
        bytesRead += got;
        return got;
    };
    scanner.scan(read, onHit);
}

// The first read of a file scanned on a worker thread: one page.
constexpr std::size_t kFirstRead = 4096;

// Threads that read the directories of a tree ahead of a threaded run's walk.
constexpr unsigned kWarmingThreads = 4;

// What a run needs while it scans: its state and inputs, the work files it
// passes over, the progress and the files in turn.
struct RunScope {
    ProgramState& state;
    SearchRunInputs& inputs;
    const ShortString& searchString;
    const ScanRules& rules;
    const std::vector<HostFile::FileIdentity>& workFiles;
    Watch& watch;
    SearchedFiles& files;

    void writeHit(const ShortString& path, std::string_view line, std::int64_t lineNumber)
    {
        state.dataFile.writeLine(line);
        location.clear();
        appendHitLocation(location, path.view(), lineNumber);
        state.jointFile.writeLine(location);
        ++watch.progress.hits;
    }

    // Writes hits formed on a worker.  The hits that fit into both work
    // files' buffers go in at once; a hit that fills a buffer is written
    // line, then location, so that the buffers go out to the files at the
    // same points as with writeHit, also when a write fails.
    void writeHits(const OrderedScan::Hits& hits)
    {
        const std::string_view lines = hits.lines;
        const std::string_view locations = hits.locations;
        OrderedScan::Hits::End from{0, 0};
        std::size_t next = 0;
        while (next < hits.count()) {
            const std::size_t dataRoom = state.dataFile.roomInBuffer();
            const std::size_t jointRoom = state.jointFile.roomInBuffer();
            std::size_t end = next;
            while (end < hits.count() && hits.ends[end].line - from.line < dataRoom
                && hits.ends[end].location - from.location < jointRoom)
                ++end;
            if (end == next)
                ++end;
            const OrderedScan::Hits::End to = hits.ends[end - 1];
            state.dataFile.writeLines(lines.substr(from.line, to.line - from.line));
            state.jointFile.writeLines(locations.substr(from.location, to.location - from.location));
            watch.progress.hits += static_cast<std::int64_t>(end - next);
            from = to;
            next = end;
        }
    }

    std::string location; // a hit's location, formed for writeHit
};

// Forms a hit as the work files hold it: the line, then its location, each
// ended by CR LF.
void formHit(const OrderedScan::File& file, std::string_view line, std::int64_t lineNumber, OrderedScan::Hits& hits)
{
    hits.lines.append(line);
    hits.lines += "\r\n";
    appendHitLocation(hits.locations, file.name, lineNumber);
    hits.locations += "\r\n";
    hits.endHit();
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

// Scans every file of the run in turn on the calling thread and writes its
// hits; false when the observer stopped the run.
bool scanFilesInTurn(RunScope& run)
{
    RunScanner scanner(run.searchString.view(), run.inputs.caseSensitive, run.rules);
    Watch& watch = run.watch;
    auto goOn = [&] {
        watch.stopPointReached();
        return true;
    };
    try {
        for (std::size_t index = 0; const std::optional<ShortString> fullPath = run.files.next(); ++index) {
            watch.stopPointReached();
            // Edit1 takes each path, and the file is opened by the path read back.
            run.inputs.setEdit1(*fullPath);
            const ShortString path = run.inputs.edit1();
            std::optional<HostFile> file = openSearchedFile(path.view(), index, run.files);
            watch.progress.file = path;
            watch.progress.bytesRead = 0;
            if (file && !isOneOf(run.workFiles, *file))
                scanBytes(scanner, *file, goOn,
                    [&](std::string_view line, std::int64_t lineNumber) { run.writeHit(path, line, lineNumber); },
                    watch.progress.bytesRead);
            if (file)
                file->close();
            watch.progress.file = ShortString();
            ++watch.progress.filesSearched;
        }
    } catch (const RunStopped&) {
        return false; // the file being read was closed on the way out
    }
    return true;
}

// The same scan with the files scanned on `inputs.threads` threads: the
// calling thread names the files (through the file list and Edit1, as the
// one-thread loop does) and writes the hits in list order, so the work files,
// an error and a stop come out as in the one-thread loop.  When the run
// ends early, Edit1, the selection and the file index are put back on the
// file where it ended, as the one-thread loop leaves them.
bool scanFilesOnThreads(RunScope& run)
{
    const unsigned threads = run.inputs.threads;
    std::deque<RunScanner> scanners;
    for (unsigned i = 0; i < threads; ++i)
        scanners.emplace_back(run.searchString.view(), run.inputs.caseSensitive, run.rules);
    SearchProgress& progress = run.watch.progress;
    // Files in flight: enough that the workers seldom run out of small files
    // between two refills of the window.  Each refill finds the workers of a
    // directory of many tiny files idle and wakes them one after the other,
    // so fewer refills search 100,000 such files in half the time of 64 per
    // thread (measured with bench/compare); a file in flight holds little
    // more than its name, and the hits they hold are bounded apart from it.
    const std::size_t window = 1024 * std::size_t{threads};
    // Bytes read of each file in flight, at its index modulo the window: a
    // place is taken again only once the file before in it is done.
    std::vector<std::atomic<std::uint64_t>> bytesRead(window);

    auto admit = [&](std::size_t index) -> std::optional<std::string> {
        const std::optional<ShortString> fullPath = run.files.next();
        if (!fullPath)
            return std::nullopt;
        bytesRead[index % window] = 0;
        run.inputs.setEdit1(*fullPath);
        return run.inputs.edit1().bytes();
    };
    auto scanFile = [&](unsigned worker, const OrderedScan::File& admitted, const OrderedScan::OnHit& onHit,
                        const std::function<bool()>& keepGoing) {
        std::optional<HostFile> file = openSearchedFile(admitted.name, admitted.index, run.files);
        if (!file)
            return;
        std::atomic<std::uint64_t>& count = bytesRead[admitted.index % window];
        // No read-ahead hint: the files in flight are read on the other
        // threads meanwhile, and the host's own read-ahead keeps up with
        // each; a hint for the whole file costs more processor time than it
        // saves (measured with bench/compare, cold cache).  The first read
        // asks for one page only: from a cold disk the host answers it after
        // a small read and widens its read-ahead from there, where a first
        // large read keeps the worker waiting for all of it while the other
        // workers' first reads queue beside it (measured the same way: cold
        // runs several ms faster; larger reads than the scanner's block were
        // slower still).  A warm run pays one call more per file.
        if (!isOneOf(run.workFiles, *file))
            scanBytes(scanners[worker], *file, keepGoing, onHit, count, kFirstRead);
        file->close();
    };
    // The file whose hits are being written, and its path as Edit1 gave it.
    std::size_t head = 0;
    ShortString headPath;
    auto deliver = [&](const OrderedScan::File&, const OrderedScan::Hits& hits) { run.writeHits(hits); };
    auto stopAt = [&](const OrderedScan::File& admitted) {
        head = admitted.index;
        headPath = ShortString(admitted.name);
        progress.file = headPath;
        progress.bytesRead = bytesRead[head % window];
        progress.filesSearched = static_cast<std::int64_t>(head);
        return run.watch.stopRequested();
    };

    // With Subfolders the directories below are read ahead meanwhile, so
    // that the walk that names the files keeps up with the workers.
    std::optional<TreeWarmer> warmer;
    if (run.inputs.rules.subfolders)
        warmer.emplace(run.inputs.fileList.directory(), kWarmingThreads);

    OrderedScan::Result result;
    try {
        result = OrderedScan({threads, window}).run(admit, scanFile, formHit, deliver, stopAt);
    } catch (...) {
        run.files.returnTo(head, headPath);
        throw;
    }
    progress.file = ShortString();
    progress.filesSearched = static_cast<std::int64_t>(result.files);
    if (result.outcome == OrderedScan::Outcome::Stopped) {
        run.files.returnTo(result.files, headPath);
        return false;
    }
    return true;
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
    state.listRules = inputs.rules;

    // DataFile and JointFile are open now; a listed file that is one of them
    // is passed over, or the run would read its own output.  PointerFile is
    // only bound: it is searched like any other file.
    const std::vector<HostFile::FileIdentity> workFiles{state.dataFile.identity(), state.jointFile.identity()};
    const ScanRules scanRules{inputs.rules.anyLineEnd, inputs.rules.wholeLine, inputs.rules.wholeCharacters,
        activeCodePage() == CodePage::Utf8};
    Watch watch(inputs.observer);
    SearchedFiles files(state, inputs, watch.progress);
    RunScope run{state, inputs, searchString, scanRules, workFiles, watch, files, {}};
    bool completed = false;
    try {
        completed = inputs.threads <= 1 ? scanFilesInTurn(run) : scanFilesOnThreads(run);
        state.dataFile.flush();
        state.jointFile.flush();
    } catch (...) {
        abandonRun(state);
    }
    state.dataFile.close();
    state.jointFile.close();
    if ((files.skippedDirectories() > 0 || files.skippedFiles() > 0) && inputs.reportSkipped)
        inputs.reportSkipped(files.skippedDirectories(), files.skippedFiles());
    return completed ? SearchRunResult::Completed : SearchRunResult::Stopped;
}

} // namespace merivand
