#pragma once

#include "scan/LineMatcher.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace merivand {

// Where the spans of a hit line are found when a sink asks for them
// (HitSpans.h).
class SpanSource {
public:
    virtual std::span<const MatchSpan> in(std::string_view line) = 0;

protected:
    ~SpanSource() = default;
};

// The spans of a hit line, read as a range of MatchSpan.  The scan gives
// them as a line and the source that finds them there: they are found when
// first read, so that a sink that never reads them (the work files) costs
// the scan nothing for them.  Valid as long as the hit.
class HitSpanList {
public:
    HitSpanList() = default;
    HitSpanList(std::span<const MatchSpan> spans) : spans_(spans) {}
    HitSpanList(const std::vector<MatchSpan>& spans) : spans_(spans) {}
    template <std::size_t N>
    HitSpanList(const MatchSpan (&spans)[N]) : spans_(spans)
    {
    }
    HitSpanList(SpanSource& source, std::string_view line) : source_(&source), line_(line) {}

    const MatchSpan* begin() const { return list().data(); }
    const MatchSpan* end() const { return list().data() + list().size(); }
    std::size_t size() const { return list().size(); }
    bool empty() const { return list().empty(); }
    const MatchSpan& operator[](std::size_t i) const { return list()[i]; }
    const MatchSpan& front() const { return list().front(); }

private:
    std::span<const MatchSpan> list() const
    {
        if (source_) {
            spans_ = source_->in(line_);
            source_ = nullptr;
        }
        return spans_;
    }

    mutable std::span<const MatchSpan> spans_;
    mutable SpanSource* source_ = nullptr;
    std::string_view line_;
};

// One hit line as a scan hands it on to its sink (HitSink.h).  The file it
// lies in is not part of it: the run that scans a file knows which one it
// is and adds it.
//
// Everything in it is valid during the sink's call only: a sink that keeps
// a hit copies what it keeps.
struct Hit {
    // The line's number in its file, 1-based, by the run's line rules (a
    // line ends at CR, or with anyLineEnd at CR LF, CR or LF).
    std::int64_t lineNumber = 0;
    // Where the line's first byte lies, counted in the bytes as searched:
    // the file's own bytes for a file searched in its own encoding (a
    // byte-order mark counted), the UTF-8 it was read as for a file read
    // through UTF-8 (EUC-JP, UTF-16; the mark left out).
    std::uint64_t lineOffset = 0;
    // The line's bytes as handed on, without its line end, in the program's
    // code page (a file read in another encoding converted, "?" for a
    // character with no form there): the line's first 255 bytes when its
    // first match lies within them, else a piece of at most 255 bytes around
    // that match, cut on character boundaries; the whole line, however
    // long, when the scan was asked for whole lines (HandOn::WholeLines).
    std::string_view line;
    // Every match of the run's search string or pattern in `line`, left to
    // right and not overlapping, as byte ranges [begin, end) of `line`: the
    // rules' own test (letter case, whole characters, whole words, the
    // pattern) applied to the bytes handed on, in the program's code page,
    // so that with CodePage=65001 they are ranges of UTF-8.  Empty only where
    // the bytes handed on hold no whole match of their own (a piece whose
    // cut left none, a "?" put for a character of the match).  Found when
    // first read.
    HitSpanList spans;
};

// What a scan hands on of a hit line.  Pieces: at most 255 bytes of it, as
// the work files hold them; memory does not grow with a line's length.
// WholeLines (with wholeLine, for a front end that prints lines whole): the
// line as it stands, each line held whole while it is matched.
enum class HandOn { Pieces, WholeLines };

} // namespace merivand
