#include "grep/GrepReplace.h"

#include "exclude/LeaveOut.h"
#include "exclude/LeftOutCount.h"
#include "grep/GrepSearch.h"
#include "grep/GrepStreams.h"
#include "grep/HitPrinter.h"
#include "replace/FilePlan.h"
#include "replace/FileRewrite.h"
#include "replace/LeftOvers.h"
#include "replace/MatchReplacement.h"
#include "run/OperandWalk.h"
#include "scan/FileScanner.h"
#include "scan/FoldedPattern.h"
#include "scan/OrderedScan.h"
#include "scan/PatternMatcher.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <deque>
#include <memory>
#include <thread>
#include <unistd.h>

namespace merivand {

namespace {

// The text each match is replaced by: its groups are those of the pattern
// as the search rewrote it (folded), matched again from the match on.
MatchReplacement replacementOf(const GrepOptions& options)
{
    return MatchReplacement(*options.replacement,
        searchedPattern(options.pattern, !options.ignoreCase, grepRules(options)), options.fixedString,
        !options.ignoreCase, options.wholeWord);
}

// The folder a file is written in, held open, and its name there.
struct Place {
    int directoryFd = -1;
    bool owned = false;
    int error = 0; // errno, when the folder could not be opened
    std::string name;
    ~Place()
    {
        if (owned && directoryFd >= 0)
            ::close(directoryFd);
    }
};

void placeOf(const OperandWalk::File& file, Place& place)
{
    if (file.directory) {
        place.directoryFd = file.directory->fd();
        place.name = file.name;
        return;
    }
    const std::size_t slash = file.path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.path.substr(0, slash);
    place.name = slash == std::string::npos ? file.path : file.path.substr(slash + 1);
    place.directoryFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    place.error = place.directoryFd < 0 ? errno : 0;
    place.owned = true;
}

// What a file's output is made of as it goes through the ordered scan:
// text for the standard output or a message, told by these numbers.
constexpr std::int64_t kPrinted = -1;
constexpr std::int64_t kMessage = -2;

// What each worker thread plans with.
struct Worker {
    explicit Worker(const GrepOptions& options)
        : replacement(replacementOf(options)), scanner(options.pattern, !options.ignoreCase, grepRules(options),
                                    LineScanner::kDefaultBlockSize, HandOn::WholeLines)
    {
    }
    const MatchReplacement replacement;
    FileScanner scanner;
};

unsigned threadsOf(const GrepOptions& options)
{
    return options.threads > 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
}

// The calling thread walks the files and, with --in-place, removes the
// left-over temporaries of each folder it comes to (whether or not a file
// there has a hit: the run may write anywhere in the tree); worker threads
// plan each file and write it; the output and the messages come in the
// walk's order (OrderedScan), whatever the number of threads.  Two workers
// may write files of one folder at once: each writes a temporary of its
// own and renames it over its file.
class ReplaceRun : public OrderedScan::Delivery {
public:
    ReplaceRun(const GrepOptions& options, const HitPrinter& printer, GrepStreams& streams)
        : options_(options), printer_(printer), streams_(streams), threads_(threadsOf(options)),
          window_(4 * std::size_t{threads_}), leaveOut_(LeaveOut::forRules(options.leaveOut)),
          walk_(options.paths, options.followLinks, leaveOut_.get(), options.walksHidden()), inFlight_(window_)
    {
        for (unsigned i = 0; i < threads_; ++i)
            workers_.emplace_back(options);
    }

    GrepOutcome run()
    {
        OrderedScan({threads_, window_})
            .run([this](std::size_t index) { return admit(index); },
                [this](unsigned worker, const OrderedScan::File& file, HitSink& sink) {
                    replaceIn(workers_[worker], std::move(inFlight_[file.index % window_]), sink);
                },
                [](const OrderedScan::File&, const Hit& hit, OrderedScan::Hits& hits) {
                    (hit.lineNumber == kPrinted ? hits.lines : hits.locations).append(hit.line);
                    hits.endHit();
                },
                *this);
        if (leaveOut_ && leaveOut_->count().any())
            streams_.err("merivand-grep: " + leftOutLine(leaveOut_->count()) + "\n");
        return {found_, failed_};
    }

    bool goOn(const OrderedScan::File&) override { return true; }
    void deliver(const OrderedScan::File&, const OrderedScan::Hits& hits) override
    {
        if (!hits.lines.empty())
            streams_.out(hits.lines);
        if (!hits.locations.empty())
            streams_.err(hits.locations);
    }

private:
    std::optional<std::string> admit(std::size_t index);
    void replaceIn(Worker& worker, OperandWalk::File file, HitSink& sink);
    void write(const OperandWalk::File& file, const Place& place, const FilePlan& plan, HitSink& sink);
    void print(const std::string& path, const FilePlan& plan, HitSink& sink) const;
    void report(HitSink& sink, const std::string& message, bool warning = false)
    {
        if (!warning)
            failed_ = true;
        const std::string line = "merivand-grep: " + message + "\n";
        sink.hit(Hit{kMessage, 0, line, {}});
    }

    const GrepOptions& options_;
    const HitPrinter& printer_;
    GrepStreams& streams_;
    const unsigned threads_;
    const std::size_t window_;
    const std::unique_ptr<LeaveOut> leaveOut_;
    OperandWalk walk_;
    std::vector<OperandWalk::File> inFlight_; // at each admitted file's index modulo the window
    std::deque<Worker> workers_;
    std::atomic<bool> found_{false};
    std::atomic<bool> failed_{false};
    // The walked directory whose left-over temporaries are removed already.
    std::shared_ptr<const OpenDirectory> cleaned_;
};

std::optional<std::string> ReplaceRun::admit(std::size_t index)
{
    std::optional<OperandWalk::File> file = walk_.next();
    if (!file)
        return std::nullopt;
    if (options_.inPlace && file->directory && file->directory != cleaned_) {
        removeLeftOvers(file->directory->fd());
        cleaned_ = file->directory;
    }
    std::string path = file->path;
    inFlight_[index % window_] = std::move(*file);
    return path;
}

void ReplaceRun::replaceIn(Worker& worker, OperandWalk::File file, HitSink& sink)
{
    if (file.opening.way == FileOpening::Way::Loop)
        return report(sink, file.path + ": warning: recursive directory loop", true);
    Place place;
    placeOf(file, place);
    const int fd = openOperandFile(file.opening, file.path, file.name, place.directoryFd, options_.followLinks);
    if (fd < 0) {
        if (errno != ENOENT || !file.directory)
            report(sink, file.path + ": " + std::strerror(errno));
        return;
    }
    FilePlan plan;
    try {
        plan = planFile(fd, worker.scanner, std::cref(worker.replacement));
    } catch (const PatternWorkExceeded& exceeded) {
        plan = FilePlan{};
        report(sink, PatternWorkExceeded(exceeded.lineNumber(), file.path).message());
    }
    ::close(fd);
    if (plan.error != 0)
        report(sink, file.path + ": " + std::strerror(plan.error));
    if (plan.lines.empty())
        return;
    found_ = true;
    if (options_.inPlace)
        write(file, place, plan, sink);
    else
        print(file.path, plan, sink);
}

void ReplaceRun::write(const OperandWalk::File& file, const Place& place, const FilePlan& plan, HitSink& sink)
{
    const bool standardInput = file.opening.way == FileOpening::Way::StandardInput;
    if (standardInput || place.directoryFd < 0)
        return report(sink, file.path + ": not written: " + (standardInput ? "standard input" : std::strerror(place.error)));
    const RewriteOutcome written = rewriteFile(place.directoryFd, place.name, plan.identity, plan.edits,
        RewriteOptions{options_.backupSuffix, FileEncoding::Utf8, !file.directory});
    if (!written.written())
        report(sink, file.path + ": " + outcomeText(written));
}

void ReplaceRun::print(const std::string& path, const FilePlan& plan, HitSink& sink) const
{
    std::string out;
    FileTally tally;
    printer_.begin(out, path);
    for (const PlannedLine& line : plan.lines) {
        printer_.hit(out, path, Hit{line.lineNumber, 0, line.after, HitSpanList(line.replaced)});
        ++tally.lines;
        tally.matches += line.replaced.size();
    }
    printer_.end(out, path, tally);
    sink.hit(Hit{kPrinted, 0, out, {}});
}

} // namespace

GrepOutcome replaceInFiles(const GrepOptions& options, const HitPrinter& printer, GrepStreams& streams)
{
    return ReplaceRun(options, printer, streams).run();
}

} // namespace merivand
