#pragma once

#include "platform/Errors.h"
#include "scan/LineMatcher.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace merivand {

// The encodings a pattern can be compiled for: the program's two code pages
// and what a file may be written in besides.
enum class TextEncoding { ShiftJis, Utf8, EucJp };

// A search string that is not a valid pattern; the message says what is
// wrong and where.
class PatternError : public ProgramError {
public:
    using ProgramError::ProgramError;
};

// A line on which a match took more work than a line may take; the run
// ends there.  lineNumber() is the line's, 0 while the matcher alone knows
// of it.
class PatternWorkExceeded : public ProgramError {
public:
    explicit PatternWorkExceeded(std::int64_t lineNumber = 0, std::string_view path = {});
    std::int64_t lineNumber() const { return lineNumber_; }

private:
    std::int64_t lineNumber_;
};

// The search string as a regular expression, in the syntax of Perl and grep
// -E: classes, repetition, anchors ^ and $ at the ends of the line (of the
// part the scan hands over: without WholeLine, its first 255 bytes),
// alternation, groups, \b, \w and the rest of Perl's escapes.  `.` and a
// class match one whole character of the encoding, `.` any character of the
// line (a line the program's own rules cut at CR may hold an LF).  In
// case-insensitive mode ASCII letters are folded, as for a plain search
// string, and no other character.  \w and \b take the engine's word
// characters (letters and digits of every script); with `wholeWord` a
// match must also stand between word boundaries as WholeWord.h defines
// them, the shortest or longest match at a place as fits.
//
// The work of one find is bounded: a pattern that backtracks without end
// throws PatternWorkExceeded instead of holding the run.
class PatternMatcher final : public LineMatcher {
public:
    // `pattern` in `encoding`; throws PatternError for an invalid one.
    PatternMatcher(std::string_view pattern, bool caseSensitive, bool wholeWord, TextEncoding encoding);
    ~PatternMatcher() override;
    PatternMatcher(const PatternMatcher&) = delete;
    PatternMatcher& operator=(const PatternMatcher&) = delete;

    std::optional<MatchSpan> find(std::string_view line, std::size_t from) const override;

private:
    struct Engine;
    std::unique_ptr<Engine> engine_;
};

// The longest run of bytes that every match of `pattern` holds, or the
// empty string when none is known: for finding the lines worth matching
// with a fast search for that run first.  It holds no line end.
std::string requiredLiteral(std::string_view pattern, TextEncoding encoding);

} // namespace merivand
