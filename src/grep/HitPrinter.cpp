/*
 * Forms what is printed for hits, files and the whole run, as grep-like text or as JSON with one
 * object to a line. The methods append to the caller's string and write nothing themselves. The
 * output kind in style_ decides which of them add text: hit() alone for lines, end() alone for
 * file names and counts, and all four of begin(), hit(), end() and summary() for JSON. GrepSink
 * calls hit() while a file is scanned and the others as results are delivered, so begin() comes
 * before a file's first hit.
 */
#include "grep/HitPrinter.h"

#include "grep/JsonText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace merivand {

namespace {

// grep's colours, as GREP_COLORS has them by default.
constexpr std::string_view kFileColour = "\33[35m\33[K";
constexpr std::string_view kLineColour = "\33[32m\33[K";
constexpr std::string_view kSeparatorColour = "\33[36m\33[K";
constexpr std::string_view kMatchColour = "\33[01;31m\33[K";
constexpr std::string_view kColourEnd = "\33[m\33[K";

// A 64-bit number has at most 20 digits, so the buffer is large enough and `error` need not be
// looked at.
void appendNumber(std::string& out, std::uint64_t number)
{
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, number);
    out.append(digits, end);
}

// Copies `text` to `to`; the place after it.
char* put(char* to, std::string_view text)
{
    // An empty view may hold a null pointer, which memcpy() must not be given even for 0 bytes.
    if (!text.empty())
        std::memcpy(to, text.data(), text.size());
    return to + text.size();
}

void jsonPath(std::string& out, std::string_view path)
{
    out += "\"path\":";
    appendJsonData(out, path);
}

void jsonDuration(std::string& out, double seconds)
{
    // Rounded once and then split, so that both parts agree: 1.9999999999 seconds become
    // 2000000000 nanoseconds, written as secs 2 and nanos 0.
    const auto nanos = static_cast<std::uint64_t>(std::llround(seconds * 1e9));
    out += "{\"secs\":";
    appendNumber(out, nanos / 1000000000);
    out += ",\"nanos\":";
    appendNumber(out, nanos % 1000000000);
    char human[32];
    std::snprintf(human, sizeof human, "%.6fs", seconds);
    out += ",\"human\":\"";
    out += human;
    out += "\"}";
}

// Appends the "stats" member without a comma before it; the caller puts one. Serves a single file
// as well as the whole run.
void jsonStats(std::string& out, const FileTally& hits, std::uint64_t searches, std::uint64_t withHits,
    std::uint64_t printed, double seconds)
{
    out += "\"stats\":{\"elapsed\":";
    jsonDuration(out, seconds);
    out += ",\"searches\":";
    appendNumber(out, searches);
    out += ",\"searches_with_match\":";
    appendNumber(out, withHits);
    out += ",\"bytes_searched\":";
    appendNumber(out, hits.bytes);
    out += ",\"bytes_printed\":";
    appendNumber(out, printed);
    out += ",\"matched_lines\":";
    appendNumber(out, hits.lines);
    out += ",\"matches\":";
    appendNumber(out, hits.matches);
    out += '}';
}

} // namespace

void HitPrinter::fileName(std::string& out, std::string_view path) const
{
    if (style_.colour) {
        out += kFileColour;
        out += path;
        out += kColourEnd;
    } else {
        out += path;
    }
}

void HitPrinter::separator(std::string& out) const
{
    if (style_.colour) {
        out += kSeparatorColour;
        out += ':';
        out += kColourEnd;
    } else {
        out += ':';
    }
}

// A file without a hit gets no "begin", as this is called at its first hit; end() keeps to the
// same rule.
void HitPrinter::begin(std::string& out, std::string_view path) const
{
    if (style_.output != GrepOptions::Output::Json)
        return;
    out += "{\"type\":\"begin\",\"data\":{";
    jsonPath(out, path);
    out += "}}\n";
}

void HitPrinter::hit(std::string& out, std::string_view path, const Hit& hit) const
{
    if (style_.output == GrepOptions::Output::Json) {
        jsonHit(out, path, hit);
        return;
    }
    // With file names or counts a hit prints nothing: the caller counts it, and end() tells the
    // result.
    if (style_.output != GrepOptions::Output::Lines)
        return;
    // Without colour the length of the line is known beforehand, which plainLine() makes use of.
    if (!style_.colour) {
        plainLine(out, path, hit);
        return;
    }
    if (style_.withFileName) {
        fileName(out, path);
        separator(out);
    }
    if (style_.colour) {
        out += kLineColour;
        appendNumber(out, static_cast<std::uint64_t>(hit.lineNumber));
        out += kColourEnd;
    } else {
        appendNumber(out, static_cast<std::uint64_t>(hit.lineNumber));
    }
    separator(out);
    if (style_.colour)
        markedText(out, hit);
    else
        out += hit.line;
    out += '\n';
}

// path:line:text, its size worked out first and its pieces copied into
// place: a million hit lines take a noticeable time in the appends one by
// one.
void HitPrinter::plainLine(std::string& out, std::string_view path, const Hit& hit) const
{
    char number[24];
    const char* numberEnd = std::to_chars(number, number + sizeof number, static_cast<std::uint64_t>(hit.lineNumber)).ptr;
    const auto numberSize = static_cast<std::size_t>(numberEnd - number);
    const std::size_t nameSize = style_.withFileName ? path.size() + 1 : 0;
    const std::size_t at = out.size();
    // The size must match exactly what is copied below. `to` is taken only afterwards, since
    // growing may move the text.
    out.resize(at + nameSize + numberSize + 1 + hit.line.size() + 1);
    char* to = out.data() + at;
    if (style_.withFileName) {
        to = put(to, path);
        *to++ = ':';
    }
    to = put(to, std::string_view(number, numberSize));
    *to++ = ':';
    to = put(to, hit.line);
    *to = '\n';
}

// Empty matches mark nothing, as with grep.
void HitPrinter::markedText(std::string& out, const Hit& hit) const
{
    // The end of what has been copied so far. In "foo bar foo" with matches 0-3 and 8-11, the
    // first is marked, " bar " is copied plain, the second is marked, and nothing is left for the
    // end.
    std::size_t at = 0;
    for (const MatchSpan& span : hit.spans) {
        // A span that begins before `at` would print text twice, and one past the line's end would
        // reach outside it; both are skipped and their text comes out unmarked.
        if (span.begin < at || span.end <= span.begin || span.end > hit.line.size())
            continue;
        out += hit.line.substr(at, span.begin - at);
        out += kMatchColour;
        out += hit.line.substr(span.begin, span.end - span.begin);
        out += kColourEnd;
        at = span.end;
    }
    out += hit.line.substr(at);
}

void HitPrinter::jsonHit(std::string& out, std::string_view path, const Hit& hit) const
{
    out += "{\"type\":\"match\",\"data\":{";
    jsonPath(out, path);
    out += ",\"lines\":";
    // The hit's line comes without its end, so "\n" is added whatever line end the file has.
    std::string line(hit.line);
    line += '\n';
    appendJsonData(out, line);
    out += ",\"line_number\":";
    appendNumber(out, static_cast<std::uint64_t>(hit.lineNumber));
    out += ",\"absolute_offset\":";
    appendNumber(out, hit.lineOffset);
    out += ",\"submatches\":[";
    bool first = true;
    for (const MatchSpan& span : hit.spans) {
        // Unlike in markedText(), an empty match is kept, with start equal to end; only a span
        // that does not fit the line is left out.
        if (span.end > hit.line.size() || span.begin > span.end)
            continue;
        // The comma hangs on what was written, not on the span's index, since the first spans may
        // have been skipped.
        out += first ? "{\"match\":" : ",{\"match\":";
        first = false;
        appendJsonData(out, hit.line.substr(span.begin, span.end - span.begin));
        // Start and end count bytes from the beginning of the line, not of the file.
        out += ",\"start\":";
        appendNumber(out, span.begin);
        out += ",\"end\":";
        appendNumber(out, span.end);
        out += '}';
    }
    out += "]}}\n";
}

// GrepSink::endsAFile() calls this with an empty path and only the hit lines filled in, to learn
// whether anything would be printed. Whether text is added must therefore depend on the style and
// tally.lines alone.
void HitPrinter::end(std::string& out, std::string_view path, const FileTally& tally) const
{
    switch (style_.output) {
    case GrepOptions::Output::Lines:
        return;
    case GrepOptions::Output::FilesWithMatches:
        if (tally.lines > 0) {
            fileName(out, path);
            out += '\n';
        }
        return;
    // A file without a hit is printed too, as "a.c:0".
    case GrepOptions::Output::Count:
        if (style_.withFileName) {
            fileName(out, path);
            separator(out);
        }
        appendNumber(out, tally.lines);
        out += '\n';
        return;
    case GrepOptions::Output::Json:
        // Such a file had no "begin", so it must not get an "end" either.
        if (tally.lines == 0)
            return;
        out += "{\"type\":\"end\",\"data\":{";
        jsonPath(out, path);
        out += ",\"binary_offset\":null,";
        // The stats of one file: one search, with a hit. Printed bytes and time are given as 0
        // here; the summary has them for the run.
        jsonStats(out, tally, 1, 1, 0, 0);
        out += "}}\n";
        return;
    }
}

// Adds nothing outside JSON, and the caller then writes nothing. The printed bytes are those
// before the summary, which does not count itself.
void HitPrinter::summary(std::string& out, const RunTally& tally) const
{
    if (style_.output != GrepOptions::Output::Json)
        return;
    out += "{\"type\":\"summary\",\"data\":{\"elapsed_total\":";
    jsonDuration(out, tally.seconds);
    out += ',';
    jsonStats(out, tally.hits, tally.files, tally.filesWithHits, tally.bytesPrinted, tally.seconds);
    out += "}}\n";
}

} // namespace merivand
