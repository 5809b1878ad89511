#pragma once

#include "scan/Hit.h"
#include "scan/OrderedScan.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace merivand {

struct SearchOutcome;

// One file of a run: its place in the run's order (the chosen directory's
// files first, then with Subfolders the walk's, directory by directory) and
// its path (program bytes), valid during the call only.
struct SearchedFile {
    std::size_t index = 0;
    std::string_view path;
};

// Why a file or a directory of the tree was not searched.
enum class PassedOver {
    Unreadable, // may not be read, vanished since it was listed, or a path longer than the host opens
    Binary,     // rules.skipBinary: it looks binary
    Output,     // one of request.passOver, the files the hits are written to
    // Only in a run of operands (SearchRequest::operands):
    Vanished,    // listed in a directory, gone (or no longer a regular file) by its turn
    Loop,        // a directory that leads back into one being walked, not entered again
    TooMuchWork, // a line took the pattern too much work (PatternWorkExceeded)
};

// How the scan of one file ended, for the sink's last word on it.
struct FileEnd {
    // Set when the file was not searched: why, and for an unreadable file
    // the message of its error.
    std::optional<PassedOver> passedOver;
    std::string_view error;
    // The host's errno of an unreadable file (or a Loop's ELOOP) where the
    // host gave one, else 0.
    int hostError = 0;
    // Whether the file was opened and its bytes scanned (up to an error),
    // or ruled out by the run's index: its hits, bytes read and hit lines
    // are those of the scan.
    bool opened = false;
    std::uint64_t bytesRead = 0;
    std::int64_t hitLines = 0; // hits handed on for it
};

// The hits formed by a sink for one file, several at a time: two runs of
// bytes and where each hit ends in them (OrderedScan::Hits).
using FormedHits = OrderedScan::Hits;

// Where a run's findings go.  The hits of each file are formed on the
// thread that scans it (form), so that the cost of forming them is shared
// by the threads, then handed over on the run's own thread in the run's
// order of files and lines (deliver), as if one thread had scanned the
// files one after the other.
class SearchSink {
public:
    virtual ~SearchSink() = default;

    // On the run's thread, in the run's order: the turn of file `index`,
    // at `path`, has come; it is opened and scanned next (on several
    // threads, a window of files ahead of those whose hits are being
    // delivered).  A front end that names the file otherwise (its own
    // spelling of the same path) puts that in `path`: the file is then
    // opened by it, and known by it to form() and deliver().
    virtual void begin(std::size_t index, std::string& path)
    {
        (void)index;
        (void)path;
    }
    // On the thread that scans `file` (several at once, each its own file):
    // adds `hit` to `into`.  Touches nothing shared.
    virtual void form(const SearchedFile& file, const Hit& hit, FormedHits& into) const = 0;
    // On the same thread, once the file is done (scanned or passed over;
    // not when the run stopped or failed in it): may add what the
    // sink says of the file as a whole to `into`, after its hits (a count, a
    // note of why it was passed over).
    virtual void formEnd(const SearchedFile& file, const FileEnd& end, FormedHits& into) const
    {
        (void)file;
        (void)end;
        (void)into;
    }
    // On the run's thread: what form() and formEnd() formed for `file`, in
    // file and line order, several at a time (a file's end may come in a
    // batch of its own, of no hit).
    virtual void deliver(const SearchedFile& file, const FormedHits& hits) = 0;
    // A file of the run that was not searched, and why; from the thread
    // that met it (any, several at once), as soon as it is met.
    virtual void passedOver(const SearchedFile& file, PassedOver why)
    {
        (void)file;
        (void)why;
    }
    // On the run's thread, once, when it has ended without an error.
    virtual void finished(const SearchOutcome& outcome) { (void)outcome; }
};

// A sink that takes each hit on the run's thread, the file's path with it:
// its hits are copied on the scanning threads and handed over one by one.
class EachHitSink : public SearchSink {
public:
    virtual void hit(const SearchedFile& file, const Hit& hit) = 0;

    void form(const SearchedFile& file, const Hit& hit, FormedHits& into) const final;
    void deliver(const SearchedFile& file, const FormedHits& hits) final;
};

} // namespace merivand
