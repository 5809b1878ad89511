#include "grep/GrepSearch.h"

#include "grep/GrepStreams.h"
#include "grep/GrepWalk.h"
#include "grep/HitPrinter.h"
#include "platform/ProcessLimits.h"
#include "scan/FileScanner.h"
#include "scan/OrderedScan.h"
#include "scan/PatternMatcher.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace merivand {

namespace {

// The two channels a file's output takes through the ordered scan: what is
// printed, and the messages.
constexpr std::int64_t kPrinted = 1;
constexpr std::int64_t kMessage = 2;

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
    return rules;
}

// The hits of one file on its worker: formed into the printed text, handed
// on through `inner` in pieces.
class FileHits : public HitSink {
public:
    FileHits(const HitPrinter& printer, const std::string& path, HitSink& inner, bool firstOnly)
        : printer_(printer), path_(path), inner_(inner), firstOnly_(firstOnly)
    {
    }

    bool hit(const Hit& hit) override
    {
        if (tally.lines++ == 0)
            printer_.begin(pending_, path_);
        tally.matches += std::max<std::size_t>(hit.spans.size(), 1);
        printer_.hit(pending_, path_, hit);
        if (firstOnly_)
            return false;
        return pending_.size() < kPiece || handOn();
    }
    bool mayRead() override { return handOn() && inner_.mayRead(); }

    // After the file's last hit.
    void end()
    {
        printer_.end(pending_, path_, tally);
        handOn();
    }

    FileTally tally;

private:
    static constexpr std::size_t kPiece = 64 * 1024;

    bool handOn()
    {
        if (pending_.empty())
            return true;
        const bool goOn = inner_.hit(Hit{kPrinted, 0, pending_, {}});
        pending_.clear();
        return goOn;
    }

    const HitPrinter& printer_;
    const std::string& path_;
    HitSink& inner_;
    const bool firstOnly_;
    std::string pending_;
};

// What each worker thread searches with.
struct Worker {
    Worker(const GrepOptions& options, const SearchRules& rules)
        : scanner(options.pattern, !options.ignoreCase, rules, LineScanner::kDefaultBlockSize, HandOn::WholeLines)
    {
    }
    FileScanner scanner;
};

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
    GrepWalk walk_;
    std::vector<GrepWalk::File> inFlight_; // at each admitted file's index modulo the window
    std::deque<Worker> workers_;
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
      threads_(threadsOf(options)), window_(windowFor(threads_)), walk_(options.paths, options.followLinks),
      inFlight_(window_)
{
    for (unsigned i = 0; i < threads_; ++i)
        workers_.emplace_back(options, rules_);
}

GrepOutcome GrepRun::run()
{
    const auto start = std::chrono::steady_clock::now();
    OrderedScan({threads_, window_})
        .run([this](std::size_t index) { return admit(index); },
            [this](unsigned worker, const OrderedScan::File& file, HitSink& sink) { scanFile(worker, file, sink); },
            // The hits handed on are the printed text and the messages.
            [](const OrderedScan::File&, const Hit& text, OrderedScan::Hits& hits) {
                (text.lineNumber == kPrinted ? hits.lines : hits.locations).append(text.line);
                hits.endHit();
            },
            *this);
    RunTally tally{{lines_, matches_, bytes_}, files_, filesWithHits_, printed_,
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
    std::string summary;
    printer_.summary(summary, tally);
    if (!summary.empty())
        streams_.out(summary);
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
    const int fd = openWalkedFile(file, options_.followLinks);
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
    FileHits hits(printer_, path, sink, options_.output == GrepOptions::Output::FilesWithMatches);
    int readError = 0;
    const auto read = [&](char* into, std::size_t size) -> std::size_t {
        ssize_t got;
        do {
            got = ::read(fd, into, size);
        } while (got < 0 && errno == EINTR);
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

} // namespace

GrepOutcome searchFiles(const GrepOptions& options, const HitPrinter& printer, GrepStreams& streams,
    OutputIdentity output)
{
    SearchRules rules = grepRules(options);
    // An invalid pattern is reported before anything is searched.
    if (rules.regex)
        PatternMatcher(options.pattern, !options.ignoreCase, options.wholeWord, TextEncoding::Utf8);
    return GrepRun(options, printer, streams, output).run();
}

} // namespace merivand
