#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace merivand {

// The search strings kept from one start to the next with [View] Desktop
// on: one file of the user's own, the strings as program bytes, one a line
// (LF), oldest first.
constexpr std::size_t kKeptSearchStrings = 100;
// The longest string kept, in bytes: a longer one is left out, so that the
// file never needs more than kKeptSearchStrings lines of this length.
constexpr std::size_t kLongestKeptString = 4096;

// ${XDG_STATE_HOME:-~/.local/state}/merivand/history (host encoding); a
// relative XDG_STATE_HOME is ignored, as the base directory rules say, and
// without HOME the user's home comes from the user database.  Empty when no
// home is known.
std::string searchHistoryPath();
// The folder of the program's state: ${XDG_STATE_HOME:-~/.local/state}/merivand,
// on the same terms; empty when no home is known.
std::string stateFolderPath();

// The strings of the file at `path`, the last kKeptSearchStrings of them;
// none when it cannot be read or is not the user's own regular file.  No
// more of it is read than kKeptSearchStrings strings of the longest kept
// length fill (a file another program made huge costs no more); a line
// longer than that, one holding a CR or a NUL byte, and a line cut off by
// that end are left out.
std::vector<std::string> readSearchHistory(const std::string& path);

// Replaces the file at `path` with the last kKeptSearchStrings of
// `strings`, leaving out the empty string (which the history gains when the
// box is first entered), any string holding a line end or a NUL byte and
// any longer than kLongestKeptString.
// Its folder is made for the user alone (0700), the file readable by the
// user alone (0600), written beside it and renamed over the old one, so
// that a reader never sees half a file.  False when it could not be written.
bool writeSearchHistory(const std::string& path, const std::vector<std::string>& strings);

// The lines (LF-separated, empty ones left out) of the user's own regular
// file at `path`, read without following a link; none when it cannot be
// read.  At most `most` lines of `longest` bytes are read (and their LFs):
// a longer line, one holding a CR or a NUL byte, and a line cut off where
// the reading stops are left out.  readSearchHistory keeps the last
// kKeptSearchStrings of them.
std::vector<std::string> readPrivateLines(const std::string& path, std::size_t most = kKeptSearchStrings,
                                          std::size_t longest = kLongestKeptString);
// Replaces the file at `path` with `lines`, each followed by LF, for the
// user alone and whole or not at all, as writeSearchHistory does (which
// filters and cuts the strings first).
bool writePrivateLines(const std::string& path, const std::vector<std::string>& lines);

} // namespace merivand
