#include "grep/GrepSearch.h"

#include "exclude/LeaveOut.h"
#include "grep/GrepStreams.h"
#include "grep/GrepWalk.h"
#include "grep/HitPrinter.h"
#include "platform/Errors.h"
#include "platform/ProcessLimits.h"
#include "platform/ReadSome.h"
#include "run/WorkerDirectories.h"
#include "scan/FileScanner.h"
#include "scan/FoldedPattern.h"
#include "scan/OrderedScan.h"
#include "scan/PatternMatcher.h"
#include "scan/TextRules.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace merivand {

namespace {

// What a file's output is made of as it goes through the ordered scan: its
// hit lines (their numbers from 1 on), formed on the worker by FormHit, and
// text formed already, printed (before its first hit and after its last)
// or a message, told by these numbers.
constexpr std::int64_t kPrinted = -1;
constexpr std::int64_t kMessage = -2;

// The hits of one file on its worker, counted and handed on through
// `inner`, with what is printed before the first and after the last.
class FileHits : public HitSink {
public:
    FileHits(const HitPrinter& printer, const std::string& path, HitSink& inner, bool firstOnly, bool countsMatches)
        : printer_(printer), path_(path), inner_(inner), firstOnly_(firstOnly), countsMatches_(countsMatches)
    {
    }

    bool hit(const Hit& hit) override
    {
        if (tally.lines++ == 0) {
            printer_.begin(text_, path_);
            handOn();
        }
        // The spans are found when asked for: only JSON counts them.
        if (countsMatches_)
            tally.matches += std::max<std::size_t>(hit.spans.size(), 1);
        return inner_.hit(hit) && !firstOnly_;
    }
    bool mayRead() override { return inner_.mayRead(); }

    // After the file's last hit.
    void end()
    {
        printer_.end(text_, path_, tally);
        handOn();
    }

    FileTally tally;

private:
    void handOn()
    {
        if (!text_.empty())
            inner_.hit(Hit{kPrinted, 0, text_, {}});
        text_.clear();
    }

    const HitPrinter& printer_;
    const std::string& path_;
    HitSink& inner_;
    const bool firstOnly_;
    const bool countsMatches_;
    std::string text_;
};

// What each worker thread searches with.
struct Worker {
    Worker(const GrepOptions& options, const SearchRules& rules)
        : scanner(options.pattern, !options.ignoreCase, rules, LineScanner::kDefaultBlockSize, HandOn::WholeLines)
    {
    }
    FileScanner scanner;
};

// The search of merivand-grep: the calling thread names the files in the
// walk's order (GrepWalk), worker threads scan them and form each file's
// output, messages included, and the calling thread writes that output in
// the walk's order (OrderedScan), so that any number of threads prints the
// same.
class GrepRun : public OrderedScan::Delivery {
public:
    GrepRun(const GrepOptions& options, const HitPrinter& printer, GrepStreams& streams, OutputIdentity output);

    GrepOutcome run();

    bool goOn(const OrderedScan::File&) override { return true; }
    void deliver(const OrderedScan::File&, const OrderedScan::Hits& hits) override
    {
        if (!hits.lines.empty())
            streams_.out(hits.lines);
        if (!hits.locations.empty())
            streams_.err(hits.locations);
        printed_ += hits.lines.size();
    }

private:
    std::optional<std::string> admit(std::size_t index);
    void scanFile(unsigned worker, const OrderedScan::File& admitted, HitSink& sink);
    void searchOpenFile(Worker& worker, int fd, const std::string& path, HitSink& sink);
    void report(HitSink& sink, const std::string& message, bool warning = false);

    const GrepOptions& options_;
    const HitPrinter& printer_;
    GrepStreams& streams_;
    const OutputIdentity output_;
    const SearchRules rules_;
    const unsigned threads_;
    const std::size_t window_;
    const std::unique_ptr<LeaveOut> leaveOut_; // before the walk that asks it
    GrepWalk walk_;
    std::vector<GrepWalk::File> inFlight_; // at each admitted file's index modulo the window
    std::deque<Worker> workers_;
    // Each worker opens its files in a table of descriptors of its own.
    WorkerDirectories workerDirectories_;
    std::atomic<bool> found_{false};
    std::atomic<bool> failed_{false};
    std::atomic<std::uint64_t> lines_{0}, matches_{0}, bytes_{0}, files_{0}, filesWithHits_{0};
    std::uint64_t printed_ = 0;
};

unsigned threadsOf(const GrepOptions& options)
{
    return options.threads > 0 ? options.threads : std::max(1u, std::thread::hardware_concurrency());
}

// Files in flight: many, so that the workers seldom wait for a directory of
// tiny files to be named; within the open files the process may hold.
std::size_t windowFor(unsigned threads)
{
    const std::size_t limit = openFileLimit();
    const std::size_t room = limit > 256 ? limit - 256 : 0;
    return std::clamp(room, 4 * std::size_t{threads}, 1024 * std::size_t{threads});
}

GrepRun::GrepRun(const GrepOptions& options, const HitPrinter& printer, GrepStreams& streams, OutputIdentity output)
    : options_(options), printer_(printer), streams_(streams), output_(output), rules_(grepRules(options)),
      threads_(threadsOf(options)), window_(windowFor(threads_)), leaveOut_(LeaveOut::forRules(options.leaveOut)),
      walk_(options.paths, options.followLinks, leaveOut_.get(), options.walksHidden()),
      inFlight_(window_), workerDirectories_(threads_, true)
{
    // While the process has one thread: growing the table later makes
    // every thread wait.
    growDescriptorTable(window_ + 256);
    for (unsigned i = 0; i < threads_; ++i)
        workers_.emplace_back(options, rules_);
}

GrepOutcome GrepRun::run()
{
    const auto start = std::chrono::steady_clock::now();
    OrderedScan({threads_, window_})
        .run([this](std::size_t index) { return admit(index); },
            [this](unsigned worker, const OrderedScan::File& file, HitSink& sink) { scanFile(worker, file, sink); },
            [this](const OrderedScan::File& file, const Hit& hit, OrderedScan::Hits& hits) {
                if (hit.lineNumber > 0)
                    printer_.hit(hits.lines, file.name, hit);
                else
                    (hit.lineNumber == kPrinted ? hits.lines : hits.locations).append(hit.line);
                hits.endHit();
            },
            *this);
    RunTally tally{{lines_, matches_, bytes_}, files_, filesWithHits_, printed_,
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
    std::string summary;
    printer_.summary(summary, tally);
    if (!summary.empty())
        streams_.out(summary);
    // Whatever the output, the person sees that something was left out.
    if (leaveOut_ && leaveOut_->count().any())
        streams_.err("merivand-grep: " + leftOutLine(leaveOut_->count()) + "\n");
    return {found_, failed_};
}

std::optional<std::string> GrepRun::admit(std::size_t index)
{
    std::optional<GrepWalk::File> file = walk_.next();
    if (!file)
        return std::nullopt;
    std::string path = file->path;
    inFlight_[index % window_] = std::move(*file);
    return path;
}

void GrepRun::report(HitSink& sink, const std::string& message, bool warning)
{
    if (!warning)
        failed_ = true;
    const std::string line = "merivand-grep: " + message + "\n";
    sink.hit(Hit{kMessage, 0, line, {}});
}

void GrepRun::scanFile(unsigned worker, const OrderedScan::File& admitted, HitSink& sink)
{
    const GrepWalk::File file = std::move(inFlight_[admitted.index % window_]);
    if (!file.error.empty()) {
        report(sink, file.error, file.warning);
        return;
    }
    int directoryFd = -1;
    try {
        if (file.directory)
            directoryFd = workerDirectories_.descriptorOf(worker, file.directory->fd(), file.directory->number());
    } catch (const ProgramError& error) {
        report(sink, file.path + ": " + error.message());
        return;
    }
    const int fd = openWalkedFile(file, directoryFd, options_.followLinks);
    if (fd < 0) {
        // A file gone since its directory was listed is passed over.
        if (errno != ENOENT || !file.directory)
            report(sink, file.path + ": " + std::strerror(errno));
        return;
    }
    struct stat status {};
    if (output_ && ::fstat(fd, &status) == 0 && status.st_dev == output_->first && status.st_ino == output_->second)
        report(sink, file.path + ": input file is also the output");
    else
        searchOpenFile(workers_[worker], fd, file.path, sink);
    ::close(fd);
}

void GrepRun::searchOpenFile(Worker& worker, int fd, const std::string& path, HitSink& sink)
{
    FileHits hits(printer_, path, sink, options_.output == GrepOptions::Output::FilesWithMatches,
        options_.output == GrepOptions::Output::Json);
    int readError = 0;
    const auto read = [&](char* into, std::size_t size) -> std::size_t {
        const ssize_t got = readSome(fd, into, size);
        if (got < 0) {
            readError = errno;
            return 0;
        }
        hits.tally.bytes += static_cast<std::size_t>(got);
        return static_cast<std::size_t>(got);
    };
    FileScanner::Outcome outcome = FileScanner::Outcome::Scanned;
    try {
        outcome = worker.scanner.scan(read, hits);
    } catch (const PatternWorkExceeded& exceeded) {
        report(sink, PatternWorkExceeded(exceeded.lineNumber(), path).message());
    }
    if (readError != 0)
        report(sink, path + ": " + std::strerror(readError));
    // A binary file is one without a hit (counted so with -c, as grep does).
    hits.end();
    if (outcome == FileScanner::Outcome::Binary)
        return;
    ++files_;
    lines_ += hits.tally.lines;
    matches_ += hits.tally.matches;
    bytes_ += hits.tally.bytes;
    if (hits.tally.lines > 0) {
        ++filesWithHits_;
        found_ = true;
    }
}

// `text` as a pattern that matches it literally.
std::string literalPattern(std::string_view text)
{
    static constexpr std::string_view kSpecial = "\\^$.|?*+()[]{}";
    std::string pattern;
    for (const char c : text) {
        if (kSpecial.find(c) != std::string_view::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

// A plain string that the literal search does not take (an empty one,
// which every line holds, or one longer than the 255 bytes it compares) is
// searched as the pattern that matches it.
GrepOptions searchedAs(GrepOptions options)
{
    if (options.fixedString && (options.pattern.empty() || options.pattern.size() > kLineMax)) {
        options.pattern = literalPattern(options.pattern);
        options.fixedString = false;
    }
    return options;
}

} // namespace

// Linux text: any line end, whole lines, whole characters, each file in
// its own encoding, binary files passed over, text in UTF-8.
SearchRules grepRules(const GrepOptions& options)
{
    SearchRules rules;
    rules.anyLineEnd = true;
    rules.wholeLine = true;
    rules.wholeCharacters = true;
    rules.detectEncoding = true;
    rules.skipBinary = true;
    rules.utf8 = true;
    rules.regex = !options.fixedString;
    rules.wholeWord = options.wholeWord;
    rules.foldWidth = options.foldWidth;
    rules.foldKana = options.foldKana;
    return rules;
}

GrepOutcome searchFiles(const GrepOptions& options, const HitPrinter& printer, GrepStreams& streams,
    OutputIdentity output)
{
    const GrepOptions searched = searchedAs(options);
    // An invalid pattern is reported before anything is searched.
    if (!searched.fixedString)
        PatternMatcher(searchedPattern(searched.pattern, !searched.ignoreCase, grepRules(searched)),
            !searched.ignoreCase, searched.wholeWord, TextEncoding::Utf8);
    return GrepRun(searched, printer, streams, output).run();
}

} // namespace merivand
