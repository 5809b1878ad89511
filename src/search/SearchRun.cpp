#include "search/SearchRun.h"

#include "app/ProgramState.h"
#include "exclude/LeaveOut.h"
#include "platform/Activity.h"
#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/FileList.h"
#include "platform/HostFile.h"
#include "platform/OpenDirectory.h"
#include "platform/ProcessLimits.h"
#include "platform/TreeWarmer.h"
#include "scan/FileScanner.h"
#include "scan/OrderedScan.h"
#include "scan/PatternSearch.h"
#include "search/SearchSource.h"
#include "search/SearchedFiles.h"
#include "search/WorkFileSink.h"
#include "search/WorkerDirectories.h"
#include "workfiles/WorkFileCheck.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace merivand {

namespace {

bool isOneOf(const std::vector<HostFile::FileIdentity>& files, const HostFile& file)
{
    return std::find(files.begin(), files.end(), file.identity()) != files.end();
}

// A directory that could not be listed would otherwise be searched as
// empty and reported as "no hits".
void requireSearchableListing(const FileList& list)
{
    if (list.readError() != 0)
        throwInOutError(list.readError(), toHostName(list.directory()).value_or(std::string()));
}

// The observer's side of the run: the progress it is shown, and the question
// asked between files and between reads.
class Watch {
public:
    explicit Watch(SearchRunObserver* observer) : observer_(observer) {}

    SearchProgress progress;

    bool stopRequested() const { return observer_ && observer_->stopRequested(progress); }

private:
    SearchRunObserver* observer_;
};

// Hands the bytes of one file, `path`, to the scanner, counting the bytes
// read in `bytesRead`.  The first read asks for no more than `firstRead`
// bytes.
template <typename Count>
FileScanner::Outcome scanBytes(FileScanner& scanner, HostFile& file, std::string_view path, HitSink& sink,
    Count& bytesRead, std::size_t firstRead = SIZE_MAX)
{
    std::uint64_t left = file.readLimit();
    SearchSource& source = SearchSource::current();
    std::size_t most = firstRead;
    auto read = [&](char* into, std::size_t size) -> std::size_t {
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(std::min(size, most), left));
        most = SIZE_MAX;
        std::size_t got = want == 0 ? 0 : source.read(file, into, want);
        left -= got;
        bytesRead += got;
        return got;
    };
    try {
        return scanner.scan(read, sink);
    } catch (const PatternWorkExceeded& exceeded) {
        throw PatternWorkExceeded(exceeded.lineNumber(), path);
    }
}

// The first read of a file scanned on a worker thread: one page.
constexpr std::size_t kFirstRead = 4096;

// Threads that read the directories of a tree ahead of a threaded run's walk.
constexpr unsigned kWarmingThreads = 4;

// What a run needs while it scans: its state and inputs, the work files it
// passes over, the progress, the files in turn and where the hits go.
struct RunScope {
    ProgramState& state;
    SearchRunInputs& inputs;
    const ShortString& searchString;
    const SearchRules& rules;
    const std::vector<HostFile::FileIdentity>& workFiles;
    Watch& watch;
    SearchedFiles& files;
    WorkFileSink& sink;
    // Files passed over as binary; counted on the scanning threads.
    std::atomic<std::size_t> binaryFiles{0};

    void count(FileScanner::Outcome outcome)
    {
        if (outcome == FileScanner::Outcome::Binary)
            ++binaryFiles;
    }
};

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

// The hits of the file scanned on the calling thread.  They are written
// before each read of the file and once it is scanned, so that whenever the
// observer is asked or a read fails the work files hold what writing each
// hit as it came would have put there.  A stop is the observer's answer.
class HitsInTurn : public HitSink {
public:
    HitsInTurn(RunScope& run, const std::string& path) : run_(run), path_(path) {}

    bool hit(const Hit& hit) override
    {
        WorkFileSink::formHit(path_, hit.line, hit.lineNumber, hits_);
        return true;
    }
    bool mayRead() override
    {
        writeFound();
        return !run_.watch.stopRequested();
    }
    void writeFound()
    {
        if (hits_.count() > 0)
            run_.sink.write(hits_);
        hits_.clear();
    }

private:
    RunScope& run_;
    const std::string& path_;
    OrderedScan::Hits hits_;
};

// Scans file `index` of the run on the calling thread; false when the
// observer stopped the run in it (the file is closed on the way out).
bool scanFileInTurn(RunScope& run, FileScanner& scanner, std::size_t index, const std::string& fullPath)
{
    // Edit1 takes each path, and the file is opened by the path read back.
    run.inputs.setEdit1(fullPath);
    const std::string path = run.inputs.edit1();
    const OpenDirectory* directory = run.files.directoryFor(path).get();
    std::optional<HostFile> file = openSearchedFile(path, index, directory ? directory->fd() : -1, run.files);
    SearchProgress& progress = run.watch.progress;
    progress.file = path;
    progress.bytesRead = 0;
    if (file && !isOneOf(run.workFiles, *file)) {
        HitsInTurn hits(run, path);
        FileScanner::Outcome outcome = FileScanner::Outcome::Scanned;
        try {
            outcome = scanBytes(scanner, *file, path, hits, progress.bytesRead);
        } catch (const ProgramError&) {
            // The hits found before the failure are written, as a run on
            // threads hands them over: a pattern that took too long on a
            // line fails between two questions of the sink.
            hits.writeFound();
            throw;
        }
        if (outcome == FileScanner::Outcome::Stopped)
            return false;
        run.count(outcome);
        hits.writeFound();
    }
    if (file)
        file->close();
    progress.file.clear();
    ++progress.filesSearched;
    return true;
}

// Scans every file of the run in turn on the calling thread and writes its
// hits; false when the observer stopped the run.
bool scanFilesInTurn(RunScope& run)
{
    FileScanner scanner(run.searchString.view(), run.inputs.caseSensitive, run.rules);
    // Between the walk's directories too: a tree of many empty ones is
    // walked for a long time without a file.
    const auto walkOn = [&] { return !run.watch.stopRequested(); };
    for (std::size_t index = 0; const std::string* fullPath = run.files.next(walkOn); ++index) {
        if (run.watch.stopRequested() || !scanFileInTurn(run, scanner, index, *fullPath))
            return false;
    }
    return !run.files.stopped();
}

// Each file in flight may hold its directory open: the window leaves this
// many of the process's open files to everything else (the files being
// read, the walk's levels, the read-ahead).
constexpr std::size_t kOpenFilesKeptFree = 256;
constexpr std::size_t kFilesInFlightPerThread = 1024;

// The same scan with the files scanned on `inputs.threads` threads: the
// calling thread names the files (through the file list and Edit1, as the
// one-thread loop does) and writes the hits in list order, so the work
// files, an error and a stop come out as in the one-thread loop.
class ThreadedRun : public OrderedScan::Delivery {
public:
    // Files in flight: enough that the workers seldom run out of small files
    // between two refills of the window.  Each refill finds the workers of a
    // directory of many tiny files idle and wakes them one after the other,
    // so fewer refills search 100,000 such files in half the time of 64 per
    // thread (measured with bench/compare); a file in flight holds little
    // more than its name, and the hits they hold are bounded apart from it.
    static constexpr std::size_t kWindowPerThread = kFilesInFlightPerThread;

    explicit ThreadedRun(RunScope& run);
    static std::size_t windowFor(unsigned threads);

    OrderedScan::Result run();
    std::optional<std::string> admit(std::size_t index);
    void scanFile(unsigned worker, const OrderedScan::File& admitted, HitSink& sink);
    bool goOn(const OrderedScan::File& head) override;
    void deliver(const OrderedScan::File&, const OrderedScan::Hits& hits) override { run_.sink.write(hits); }

    // The file whose hits are being written, and its path as Edit1 gave it.
    std::size_t head = 0;
    std::string headPath;

private:
    RunScope& run_;
    const unsigned threads_;
    const std::size_t window_;
    std::deque<FileScanner> scanners_; // one per worker
    // Bytes read of each file in flight, at its index modulo the window: a
    // place is taken again only once the file before in it is done.
    std::vector<std::atomic<std::uint64_t>> bytesRead_;
    // The directory each file in flight is opened in, likewise, and its
    // number in the run.
    std::vector<std::shared_ptr<const OpenDirectory>> directories_;
    std::vector<std::size_t> directoryNumbers_;
    // Where the workers reach them; the workers have ended before it goes.
    WorkerDirectories workerDirectories_;

    // The directory of file `slot` in flight, in worker `worker`'s table.
    int directoryOf(unsigned worker, std::size_t slot)
    {
        return workerDirectories_.descriptorOf(worker, directories_[slot].get(), directoryNumbers_[slot]);
    }
};

ThreadedRun::ThreadedRun(RunScope& run)
    : run_(run), threads_(run.inputs.threads), window_(windowFor(threads_)), bytesRead_(window_),
      directories_(window_), directoryNumbers_(window_), workerDirectories_(threads_, run.files.walksTree())
{
    for (unsigned i = 0; i < threads_; ++i)
        scanners_.emplace_back(run.searchString.view(), run.inputs.caseSensitive, run.rules);
}

std::size_t ThreadedRun::windowFor(unsigned threads)
{
    const std::size_t limit = openFileLimit();
    const std::size_t room = limit > kOpenFilesKeptFree ? limit - kOpenFilesKeptFree : 0;
    return std::clamp(room, 4 * std::size_t{threads}, kWindowPerThread * std::size_t{threads});
}

OrderedScan::Result ThreadedRun::run()
{
    return OrderedScan({threads_, window_})
        .run([this](std::size_t index) { return admit(index); },
            [this](unsigned worker, const OrderedScan::File& file, HitSink& sink) { scanFile(worker, file, sink); },
            [](const OrderedScan::File& file, const Hit& hit, OrderedScan::Hits& hits) {
                WorkFileSink::formHit(file.name, hit.line, hit.lineNumber, hits);
            },
            *this);
}

std::optional<std::string> ThreadedRun::admit(std::size_t index)
{
    const std::string* fullPath = run_.files.next([this] { return !run_.watch.stopRequested(); });
    if (!fullPath)
        return std::nullopt;
    bytesRead_[index % window_] = 0;
    run_.inputs.setEdit1(*fullPath);
    std::string path = run_.inputs.edit1();
    directories_[index % window_] = run_.files.directoryFor(path);
    directoryNumbers_[index % window_] = run_.files.directoryNumber();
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
    std::optional<HostFile> file =
        openSearchedFile(admitted.name, admitted.index, directoryOf(worker, admitted.index % window_), run_.files);
    if (!file)
        return;
    if (!isOneOf(run_.workFiles, *file))
        run_.count(
            scanBytes(scanners_[worker], *file, admitted.name, sink, bytesRead_[admitted.index % window_], kFirstRead));
    file->close();
}

bool ThreadedRun::goOn(const OrderedScan::File& admitted)
{
    SearchProgress& progress = run_.watch.progress;
    head = admitted.index;
    headPath = admitted.name;
    progress.file = headPath;
    progress.bytesRead = bytesRead_[head % window_];
    progress.filesSearched = static_cast<std::int64_t>(head);
    return !run_.watch.stopRequested();
}

// When the run ends early, Edit1, the selection and the file index are put
// back on the file where it ended, as the one-thread loop leaves them.
bool scanFilesOnThreads(RunScope& run)
{
    ThreadedRun threaded(run);
    // With Subfolders the directories below are read ahead meanwhile, so
    // that the walk that names the files keeps up with the workers.
    std::optional<TreeWarmer> warmer;
    if (run.inputs.rules.subfolders)
        warmer.emplace(run.inputs.fileList.directory(), run.inputs.fileList.listedDirectory(), kWarmingThreads);

    OrderedScan::Result result;
    try {
        result = threaded.run();
    } catch (...) {
        run.files.returnTo(threaded.head, threaded.headPath);
        throw;
    }
    SearchProgress& progress = run.watch.progress;
    progress.file.clear();
    progress.filesSearched = static_cast<std::int64_t>(result.files);
    if (result.outcome == OrderedScan::Outcome::Stopped) {
        run.files.returnTo(result.files, threaded.headPath);
        return false;
    }
    // Stopped in the walk: every file admitted was done, and Edit1 is on the
    // last, as the one-thread run leaves it.
    return !run.files.stopped();
}

} // namespace

std::size_t openFilesOfARun(unsigned threads)
{
    return kFilesInFlightPerThread * std::size_t{threads} + kOpenFilesKeptFree;
}

unsigned defaultSearchThreads()
{
    return std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
}

SearchRunResult runSearch(ProgramState& state, SearchRunInputs& inputs)
{
    const Activity activity(programText("検索"));
    state.fileIndex = 0;
    ShortString searchString(inputs.comboText.view());
    inputs.fileList.select(0);
    if (searchString.empty())
        return SearchRunResult::EmptySearchString;

    SearchRules scanRules = inputs.rules;
    scanRules.utf8 = activeCodePage() == CodePage::Utf8;
    // An invalid pattern is reported before any work file is touched.
    if (scanRules.regex) {
        if (inputs.typedBytes > ShortString::kMax)
            throw PatternError(programText("正規表現が長すぎます（") + std::to_string(inputs.typedBytes)
                + programText(" バイト、") + std::to_string(ShortString::kMax) + programText(" バイトまで）"));
        PatternSearch(searchString.view(), inputs.caseSensitive, scanRules);
    }
    std::unique_ptr<LeaveOut> leaveOut = LeaveOut::forRules(inputs.rules.leaveOut);
    requireSearchableListing(inputs.fileList);
    requireUsableWorkFiles(state.paths);
    state.jointFile.bind(state.paths.jointFile.view());
    state.dataFile.bind(state.paths.dataFile.view());
    state.pointerFile.bind(state.paths.pointerFile.view());
    // Both are emptied on threads of their own while the run starts; the
    // first write to each waits for it.  When DataFile cannot be opened,
    // JointFile is left empty (or its own failure, which came first, is the
    // one reported).
    state.jointFile.openForWriting(TextChannel::Blocks::Large, TextChannel::Emptying::Meanwhile);
    try {
        state.dataFile.openForWriting(TextChannel::Blocks::Large, TextChannel::Emptying::Meanwhile);
    } catch (...) {
        abandonRun(state);
    }
    state.listRules = inputs.rules;

    // DataFile and JointFile are open now; a listed file that is one of them
    // is passed over, or the run would read its own output.  PointerFile is
    // only bound: it is searched like any other file.
    const std::vector<HostFile::FileIdentity> workFiles{state.dataFile.identity(), state.jointFile.identity()};
    Watch watch(inputs.observer);
    SearchedFiles files(state, inputs, watch.progress, leaveOut.get());
    WorkFileSink sink(state, watch.progress);
    RunScope run{state, inputs, searchString, scanRules, workFiles, watch, files, sink};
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
        inputs.reportSkipped(files.skippedDirectories(), files.skippedFiles(), files.firstSkippedFiles());
    if (run.binaryFiles > 0 && inputs.reportBinary)
        inputs.reportBinary(run.binaryFiles);
    if (leaveOut && leaveOut->count().any() && inputs.reportLeftOut)
        inputs.reportLeftOut(leaveOut->count());
    return completed ? SearchRunResult::Completed : SearchRunResult::Stopped;
}

} // namespace merivand
