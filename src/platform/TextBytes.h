#pragma once

namespace merivand {

// The bytes by which the program's text files are cut into lines, for
// every part that reads text: a line ends at CR, an LF right after that CR
// belongs to the line end (with the Linux rules an LF alone ends a line
// too), and 0x1A ends the file.  The one place these bytes are spelled out.
constexpr char kCarriageReturn = '\x0D';
constexpr char kLineFeed = '\x0A';
constexpr char kEndOfFile = '\x1A';

} // namespace merivand
