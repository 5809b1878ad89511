#pragma once

#include "scan/Hit.h"
#include "scan/LineMatcher.h"
#include "scan/SearchRules.h"

#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <string_view>
#include <vector>

namespace merivand {

// Where a run's search string or pattern matches in the bytes of a hit
// line, by the run's rules (letter case, whole characters, whole words, the
// pattern) in the program's code page: the spans a hit is handed on with
// (Hit.h), and the marks the result list and the viewer put on a line of
// the run.  One object serves one thread.
class HitSpans final : public SpanSource {
public:
    // `searchString` as typed, in the program's code page; a pattern with
    // rules.regex (throws PatternError when it is not a valid one).
    HitSpans(std::string_view searchString, bool caseSensitive, const SearchRules& rules);
    ~HitSpans();
    HitSpans(const HitSpans&) = delete;
    HitSpans& operator=(const HitSpans&) = delete;

    // Every match in `line`, left to right and not overlapping, as byte
    // ranges of it; valid until the next call.  A pattern whose match takes
    // more work than a line may take gives the spans found before.
    std::span<const MatchSpan> in(std::string_view line) override;

    // Whether `line` holds a match, an empty one too (which marks nothing
    // and so has no span): what makes it a hit line.  False when the
    // pattern takes more work on it than a line may take.
    bool holdsMatch(std::string_view line) const;

private:
    std::unique_ptr<LineMatcher> matcher_;
    std::vector<MatchSpan> spans_;
};

// The marks the result list and the viewer put on a line of the run that
// made the list: the spans of the run's matches in it, as byte ranges
// [first, second), within the part of the line the run searched (its first
// 255 bytes unless rules.wholeLine).  Null when the search string is no
// valid pattern (no run made the list with it).  For the thread that
// draws the lines.
using LineMarks = std::function<std::vector<std::pair<std::size_t, std::size_t>>(std::string_view line)>;
LineMarks lineMarksOfRun(std::string_view searchString, bool caseSensitive, const SearchRules& rules);

// Every match of `matcher` in `line` into `spans` (emptied first), left to
// right and not overlapping; an empty match moves on by one byte.
void collectMatches(const LineMatcher& matcher, std::string_view line, std::vector<MatchSpan>& spans);

} // namespace merivand
