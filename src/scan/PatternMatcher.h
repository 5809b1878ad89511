#pragma once

#include "platform/Errors.h"
#include "scan/FileEncoding.h"
#include "scan/LineMatcher.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace merivand {

// The old name of the encoding id a pattern is compiled for (below), kept
// for a while for code that still spells it so.
using TextEncoding = FileEncoding;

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
// alternation, groups and named groups (?<name>...), \b, \w and the rest of
// Perl's escapes.  `.` and a class match one whole character of the
// encoding, `.` any character of the line (a line the program's own rules
// cut at CR may hold an LF).
//
// Characters are those of a plain search and of the whole-character rule
// (CharacterBoundary.h): in UTF-8 a byte that is part of no well-formed
// sequence is one character of its own, which `.`, a negated class and \W
// match and nothing else but \xFF; in Shift JIS a lead byte takes the next
// byte with it, whatever that byte is, and a lead byte at the end of the
// line is one character.
//
// Letter case is folded for ASCII letters only, in case-insensitive mode and
// under an inline (?i) alike; \w, \d, \s, \b and the POSIX classes
// ([[:alpha:]], \p{Alpha}) are ASCII only too, as grep -E has them in the C
// locale.  With `wholeWord` a match must also stand at word edges as
// WholeWord.h defines them (runs of one kind of character), the shortest or
// longest match at a place as fits.
//
// The work of one find is bounded: a pattern that backtracks without end
// throws PatternWorkExceeded instead of holding the run.  Counted
// repetitions count for the characters one try steps through (a{1000}: a
// thousand), and a pattern whose counts multiply past what a line could
// take within the bound (((a{999}){999}){999}) is refused as invalid.
class PatternMatcher final : public LineMatcher {
public:
    // `pattern` in `encoding`, the encoding of the bytes it reads: Shift
    // JIS, UTF-8 or EUC-JP (Encoding::patternEncoding() gives the one of the
    // bytes a run searches; any other is read as Shift JIS).  Throws
    // PatternError for an invalid one.
    PatternMatcher(std::string_view pattern, bool caseSensitive, bool wholeWord, FileEncoding encoding);
    ~PatternMatcher() override;
    PatternMatcher(const PatternMatcher&) = delete;
    PatternMatcher& operator=(const PatternMatcher&) = delete;

    std::optional<MatchSpan> find(std::string_view line, std::size_t from) const override;

    // The span of group `number` (0: the whole match) of the last match
    // find() returned, in the same line; none for a group that took no part
    // or does not exist.
    std::optional<MatchSpan> group(int number) const;
    // The number of the group named `name` ((?<name>...); the last one of
    // that name that took part), or -1 for none.
    int groupNumber(std::string_view name) const;

private:
    struct Engine;
    std::unique_ptr<Engine> engine_;
};

// The longest run of bytes that every match of `pattern` holds, or the
// empty string when none is known: for finding the lines worth matching
// with a fast search for that run first.  It holds no line end.
std::string requiredLiteral(std::string_view pattern, FileEncoding encoding);

} // namespace merivand
