#pragma once

#include "grep/GrepSearch.h"
#include "grep/HitPrinter.h"
#include "run/SearchSink.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace merivand {

class GrepStreams;

// merivand-grep as the sink of a run: each hit line is formed by the
// printer on the thread that scans its file, and written in the run's order
// with what the printer puts before a file's first hit and after its last;
// a file passed over is told in its place on the standard error, as grep
// tells it ("merivand-grep: PATH: <the host's words>"), and makes the exit
// status 2, but for a directory loop, a warning only, and a file that
// vanished since its directory was listed, passed over without a word.  A
// binary file has its end printed as a file without a hit (a count of 0),
// but is not counted among the files searched.  A file that prints nothing
// is handed over as nothing: the run then moves on past it without a
// word between the threads.
class GrepSink : public SearchSink {
public:
    GrepSink(const HitPrinter& printer, GrepStreams& streams, bool countsMatches);

    void form(const SearchedFile& file, const Hit& hit, FormedHits& into) const override;
    void formEnd(const SearchedFile& file, const FileEnd& end, FormedHits& into) const override;
    void deliver(const SearchedFile& file, const FormedHits& hits) override;

    // Whether a line was found, whether an error was told.
    GrepOutcome outcome() const { return {filesWithHits_ > 0, failed_}; }
    // What the whole run gave, for the summary, once it has ended.
    RunTally tally(double seconds) const;

private:
    // What each formed piece is, in FormedHits::locations before its data
    // (a hit outside JSON has none: its location is empty).
    enum class Piece : char { Hit, Error, Warning, End };
    // Whether the printer says a word after a file of `hitLines` hit lines.
    bool endsAFile(std::int64_t hitLines) const;
    void endFile(const SearchedFile& file, std::uint64_t bytes);
    // Counts hit lines of the file being delivered, after what comes
    // before its first.
    void countHits(const SearchedFile& file, std::uint64_t lines, std::uint64_t matches);
    // Forms a message of the standard error, about `file` when not null.
    void message(const SearchedFile* file, std::string_view text, FormedHits& into, Piece piece) const;
    void out(std::string_view text);

    const HitPrinter& printer_;
    GrepStreams& streams_;
    const bool countsMatches_;
    std::optional<std::size_t> file_; // the file being delivered
    FileTally fileTally_;             // and what it gave so far
    // The files searched and what they gave, counted where each ends; the
    // matches where they are delivered.
    mutable std::atomic<std::uint64_t> files_{0}, filesWithHits_{0}, lines_{0}, bytes_{0};
    std::uint64_t matches_ = 0;
    std::uint64_t printed_ = 0;
    bool failed_ = false;
};

} // namespace merivand
