#pragma once

#include "grep/GrepOptions.h"
#include "scan/Hit.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace merivand {

// What one file gave: its hit lines, the matches in them, its bytes read.
struct FileTally {
    std::uint64_t lines = 0;
    std::uint64_t matches = 0;
    std::uint64_t bytes = 0;
};

// What the whole run gave, for the JSON summary.
struct RunTally {
    FileTally hits;
    std::uint64_t files = 0;
    std::uint64_t filesWithHits = 0;
    std::uint64_t bytesPrinted = 0;
    double seconds = 0;
};

// Forms what merivand-grep prints, as text appended to a string, so that
// the threads that search form their files' output and the writer only
// writes it in turn.
//   Lines: path:line:text, as grep -n prints it (grep's colours with
//          colour: file name magenta, line number green, ":" cyan,
//          matches bold red);
//   Count: path:count for every file searched;
//   FilesWithMatches: path of every file with a hit;
//   Json:  ripgrep's JSON Lines: "begin" before a file's first hit,
//          "match" for each hit line, "end" after its last, and at the end
//          of the run "summary".  A match's "absolute_offset" is the hit's
//          lineOffset (Hit.h), its submatches the hit's spans.
// A hit's line is printed as the scan hands it on (UTF-8 with the UTF-8
// code page), its spans as ranges of those bytes.
// Without withFileName the path and its ":" are left out.
class HitPrinter {
public:
    struct Style {
        GrepOptions::Output output = GrepOptions::Output::Lines;
        bool colour = false;
        bool withFileName = true;
    };

    explicit HitPrinter(Style style) : style_(style) {}

    // What comes before a file's first hit, then each hit, then what comes
    // after the file (with its tally; also for a file without a hit).
    void begin(std::string& out, std::string_view path) const;
    void hit(std::string& out, std::string_view path, const Hit& hit) const;
    void end(std::string& out, std::string_view path, const FileTally& tally) const;
    // What comes after the last file.
    void summary(std::string& out, const RunTally& tally) const;

private:
    void fileName(std::string& out, std::string_view path) const;
    void separator(std::string& out) const;
    void plainLine(std::string& out, std::string_view path, const Hit& hit) const;
    void markedText(std::string& out, const Hit& hit) const;
    void jsonHit(std::string& out, std::string_view path, const Hit& hit) const;

    Style style_;
};

} // namespace merivand
