#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace merivand {

// The records the work files hold of a hit, written and read here alone: a
// DataFile line (the hit line's bytes as the run handed them on) and a
// JointFile record, its hit location, each ended by CR LF.
//
// A hit location and its path are held whole, however long: the host takes
// paths far longer than a short string's 255 bytes, and a cut location
// would name another file, or none, or another line.  Where the path, ","
// and the line number fit in 255 bytes the bytes are those of a short
// string.

// The full path of a listed file: the directory, a "/" unless the directory
// already ends with one (a double-byte character's second byte does not
// count), then the bare name.
std::string fullPathIn(std::string_view directory, std::string_view name);

// A hit location: path, ",", the line number in decimal.
std::string formHitLocation(std::string_view path, std::int64_t lineNumber);
// Appends the bytes of formHitLocation(path, lineNumber) to `into`, forming
// no text of its own: the form a run writes its many hits in.
void appendHitLocation(std::string& into, std::string_view path, std::int64_t lineNumber);
// Appends the records of one hit, each with its CR LF: `line` to the
// DataFile's `lines`, its location to the JointFile's `locations`.
inline void appendHitRecords(std::string& lines, std::string& locations, std::string_view path,
    std::string_view line, std::int64_t lineNumber)
{
    lines.append(line);
    lines.append("\r\n", 2);
    appendHitLocation(locations, path, lineNumber);
    locations.append("\r\n", 2);
}

// A hit location split at its last comma (paths may hold commas; line
// numbers never do).  commaPosition is the 1-based position of that comma,
// 0 when there is none: then the path is empty and lineText the whole text.
// lineNumber is lineText read as the run writes it, decimal digits alone
// (64 bits), or nothing when it is not that.
struct SplitHitLocation {
    std::string path;
    std::string lineText;
    std::size_t commaPosition = 0;
    std::optional<std::int64_t> lineNumber;
};
SplitHitLocation splitHitLocation(std::string_view location);

// Takes a hit location into `path` and `lineNo`.  The path is replaced
// before the line number is converted, so a line number that does not
// convert (EConvertError) leaves the new path with the old line number.  An
// empty location parses nothing and gives nothing; otherwise the line number
// as converted (the string-to-integer conversion: past the 32-bit range it
// raises EConvertError, as a number typed there would), before it is cut to
// 16 bits.
std::optional<std::int64_t> takeHitLocation(std::string_view location, std::string& path, std::int16_t& lineNo);

// The line number takeHitLocation gave when it lies past 32,767, else
// nothing: the search run writes hits past that line with their true number,
// of which LineNo keeps only the low 16 bits, so such a number is used as it is.
std::optional<std::int64_t> lineNumberPast16Bits(std::optional<std::int64_t> parsedLineNumber);

} // namespace merivand
