#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace merivand {

class ListControl;
struct ProgramState;

// The viewer's load routine, run at the window's creation and again when it
// is activated.  In this order: clears the list; binds the PointerFile
// channel anew, opens it and reads its first line, whole however long;
// parses a non-empty line as a hit location (ViewFile first, then LineNo
// from the text after the last comma, then the caption); closes the
// PointerFile; lists every line of ViewFile, read by the text rules of the
// run that made the list; selects the hit line.  A failure ends the run at its step.
//
// An empty ViewFile names no file: nothing is read and the list stays empty.
void loadViewer(ProgramState& state, ListControl& list, const std::function<void(const std::string&)>& setCaption);

// The 0-based entry of the hit line for the line number parsed: LineNo - 1
// in 16-bit arithmetic (so -32768 gives 32767), except that a line number
// beyond the 16-bit range, which the search run writes for hits past line
// 32,767, selects that very line.
int hitEntryIndex(std::int16_t lineNo, std::optional<std::int32_t> parsedLineNumber);

} // namespace merivand
