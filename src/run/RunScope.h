#pragma once

#include "platform/Errors.h"
#include "platform/HostFile.h"
#include "platform/Seam.h"
#include "run/RunIndex.h"
#include "run/SearchOutcome.h"
#include "run/SearchProgress.h"
#include "run/SearchRequest.h"
#include "run/SearchSink.h"
#include "run/StopToken.h"
#include "run/TreeFiles.h"
#include "scan/FileScanner.h"
#include "scan/WorkBoard.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

namespace merivand {

// What a run needs while it scans: its request, where its findings go, its
// stop, its progress and its files in turn.  The one-thread scan and the
// scan on threads both work through it.
struct RunScope {
    const SearchRequest& request;
    SearchSink& sink;
    const StopToken& stop;
    RunProgress& progress;
    TreeFiles& files;
    // Files passed over as binary; counted on the scanning threads.
    std::atomic<std::size_t> binaryFiles{0};
    // The file the run is on: the last drawn on one thread, the head on
    // several (SearchOutcome::at).
    std::size_t at = 0;
    std::string atPath;

    bool stopRequested() const { return stop.stopRequested(); }

    void deliver(const SearchedFile& file, const FormedHits& hits)
    {
        sink.deliver(file, hits);
        progress.hits += static_cast<std::int64_t>(hits.count());
    }

    void count(FileScanner::Outcome outcome, const SearchedFile& file)
    {
        if (outcome != FileScanner::Outcome::Binary)
            return;
        ++binaryFiles;
        sink.passedOver(file, PassedOver::Binary);
    }

    bool isPassedOver(const HostFile& file) const
    {
        const auto& passOver = request.passOver;
        return std::find(passOver.begin(), passOver.end(), file.identity()) != passOver.end();
    }
};

// A read of a searched file that failed (EIO, say, where the file opened):
// the host's error as it was, told apart from the failures of handing the
// hits on.
class EReadFailed : public EInOutError {
public:
    explicit EReadFailed(const EInOutError& error) : EInOutError(error) {}
};

// Where the pieces of a large file are scanned on a threaded run: the
// ordered scan's board, the worker that scans the file, each worker's
// scanner, and the run's line rule.
struct FileSplit {
    WorkBoard& board;
    unsigned worker;
    std::function<FileScanner&(unsigned worker)> scannerOf;
    bool anyLineEnd;
};

// Hands the bytes of one file, `path`, to the scanner, counting the bytes
// read in `bytesRead`.  The first read asks for no more than `firstRead`
// bytes.  A pattern's PatternWorkExceeded leaves it naming `path`; a read
// that fails raises EReadFailed.
// Each block read goes to `recording` too when there is one; without one,
// with `split`, a large file is scanned in pieces on the run's threads
// (scanInPieces).
FileScanner::Outcome scanBytes(FileScanner& scanner, HostFile& file, std::string_view path, HitSink& sink,
    std::atomic<std::uint64_t>& bytesRead, std::size_t firstRead = SIZE_MAX, FileRecording* recording = nullptr,
    const FileSplit* split = nullptr);

// Whether a threaded run scans `file` in pieces: a file of at least two
// pieces (FilePieces.h) whose bytes the search source reads at their
// offsets.
bool splitsFile(const HostFile& file);

// Scans `file` in pieces that begin at line starts, on the run's threads,
// its hits handed to `sink` in file order with the line numbers of a scan
// from its first byte (PieceScan.h): what the scanner alone would hand on.
// The start that decides how the file is read comes through `read`, as
// does the whole file when it is read through a conversion to UTF-8 (its
// offsets are not those of its lines) or has one piece only.
FileScanner::Outcome scanInPieces(const FileSplit& split, FileScanner& scanner, const HostFile& file,
    const FileScanner::ReadBlock& read, HitSink& sink, std::atomic<std::uint64_t>& bytesRead);

// With Subfolders (or wherever unreadable files are passed over) a file
// whose read failed is passed over and counted as one that could not be
// opened (its hits found before kept); otherwise the failure ends the run.  True when `file` was passed over so.
bool passOverUnreadable(RunScope& run, const SearchedFile& file);

// One file to scan on the thread that scans it: the file, the directory it
// is opened in by its name (-1: by its path), the scanner of that thread,
// where its bytes read are counted, how much the first read asks for and
// how the file is opened.
struct FileToScan {
    const SearchedFile& file;
    int directoryFd;
    FileScanner& scanner;
    std::atomic<std::uint64_t>& bytesRead;
    std::size_t firstRead = SIZE_MAX;
    FileOpening opening{}; // as TreeFiles::opening() gave it
    const FileSplit* split = nullptr; // on a threaded run
};

// The end of a file goes to the sink of its scan as a hit of this number,
// after the file's own hits; formInto turns it into the search sink's
// formEnd.
constexpr std::int64_t kFileEndHit = -1;

// The one scan of a file for both ways of running: opens it (or passes it
// over as the rules say, telling the sink), scans its bytes into `sink`,
// closes it, then, unless the run stopped in it, hands its end to `sink`.
// False when the run stopped in it.  An error that is not passed over
// leaves it after the file is closed.
bool scanOneFile(RunScope& run, const FileToScan& toScan, HitSink& sink);

// What the search sink forms of `hit` of `file`, as scanOneFile handed it
// on the same thread: a hit, or the file's end.
void formInto(const SearchSink& sink, const SearchedFile& file, const Hit& hit, FormedHits& into);

// Scans every file of the run in turn on the calling thread and hands its
// hits to the sink (the ordered scan with one thread); false when the run
// was stopped.
bool scanFilesInTurn(RunScope& run);

// How a run on one thread scans its files: scanFilesInTurn, unless a
// ScopedOneThreadScan put another scan there while it lives (a test holds
// the run beside the files scanned one by one, as its oracle).  No run may
// go on as it comes or goes.
using FilesScan = bool (*)(RunScope& run);
FilesScan oneThreadScan();
struct OneThreadScan {
    FilesScan scan;
};
class ScopedOneThreadScan {
public:
    explicit ScopedOneThreadScan(FilesScan scan);

private:
    OneThreadScan held_;
    Seam<const OneThreadScan>::Scope scope_;
};

// The same with the files scanned on request.threads threads, the hits
// handed over in the run's order on the calling thread.
bool scanFilesOnThreads(RunScope& run);

// The files a threaded run keeps in flight under the process's limit of
// open files.
std::size_t filesInFlight(unsigned threads);

} // namespace merivand
