#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace merivand {

class FileLines;
class ListControl;
struct ProgramState;
struct SearchRules;

// The viewer's load routine, run at the window's creation and again when it
// is activated.  In this order: clears the list; binds the PointerFile
// channel anew, opens it and reads its first line, whole however long;
// parses a non-empty line as a hit location (ViewFile first, then LineNo
// from the text after the last comma, then the caption); closes the
// PointerFile; lists every line of ViewFile, read by the text rules of the
// run that made the list (with DetectEncoding in the file's encoding as
// the run found it, shown converted into the program's code page:
// FileLines, DecodedLines); selects the hit line.  A failure
// ends the run at its step.
//
// The file is not held: its lines are found by readFileLines() and listed
// as they are found, so that a file of any length is shown in bounded
// memory; the list reads a line from the file when it draws it.  The run
// waits for the lines up to the hit line when it lies within the first
// kLongestWaitForHit bytes; a hit line further on is selected when it is
// found.  The run at activation takes up the lines the run at creation
// found (state.viewerLines) when the file has not changed in between, so
// that they are not found twice.
//
// An empty ViewFile names no file: nothing is read and the list stays empty.
void loadViewer(ProgramState& state, ListControl& list, const std::function<void(const std::string&)>& setCaption);

// Opens the file at `path` (failing as a text channel's open fails) and
// starts finding its lines by `rules` on a thread of their own; returns
// once they are all found, or once the first kReadBeforeShowing bytes have
// been read and the line of entry `hitEntry` found, or once
// kLongestWaitForHit bytes have been read: a file of up to
// kReadBeforeShowing bytes is listed whole at once.  When `found` holds the lines of that very file,
// unchanged since and cut by the same rules, they are taken as they are
// (and as far as they have been found) instead.
std::shared_ptr<FileLines> readFileLines(const std::string& path, const SearchRules& rules, int hitEntry,
                                         std::shared_ptr<FileLines> found = nullptr);
constexpr std::uint64_t kReadBeforeShowing = std::uint64_t(64) << 20;
constexpr std::uint64_t kLongestWaitForHit = std::uint64_t(1) << 30;

// The viewer's activity, as a message names it (see Activity).
std::string viewingActivity();

// The 0-based entry of the hit line for the line number parsed: LineNo - 1
// in 16-bit arithmetic (so -32768 gives 32767), except that a line number
// beyond the 16-bit range, which the search run writes for hits past line
// 32,767, selects that very line (the list's last entry can be no further
// than the largest int).
int hitEntryIndex(std::int16_t lineNo, std::optional<std::int64_t> parsedLineNumber);

} // namespace merivand
