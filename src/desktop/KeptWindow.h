#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace merivand {

// The texts of the 除外 box's history kept, at most.
constexpr std::size_t kKeptExclusions = 20;

// What the desktop window keeps from one start to the next besides the
// history of search strings: the last search's choices, and how the user
// left the window (its geometry, the splitters' positions, the columns'
// widths, as Qt saves them).  Text values are program bytes; the Qt states
// are hex digits.
struct KeptWindow {
    std::string searchText;
    bool matchCase = false;
    std::optional<bool> regex;     // none: as the [Search] key has it
    std::optional<bool> wholeWord; // none: as the [Search] key has it
    std::optional<bool> foldWidth; // none: as the [Search] key has it
    std::optional<bool> foldKana;  // none: as the [Search] key has it
    std::optional<bool> index{};   // 索引を使う; none: as [Search] Index has it
    std::string mask;              // empty: as the settings give it
    std::string exclusions;                    // empty: as [Search] Exclude has it
    std::vector<std::string> exclusionHistory{}; // the 除外 box's, newest first
    std::string geometry;
    std::string splitter;
    std::string header;

    bool operator==(const KeptWindow&) const = default;
};

// The lines of the state file, "key=value" each, in a fixed order; a value
// never holds a line end (the box's text cannot).
std::vector<std::string> keptWindowLines(const KeptWindow& kept);
// The state file's lines read back: unknown keys and lines without "=" are
// passed over, a malformed flag or number leaves its default.
KeptWindow readKeptWindowLines(const std::vector<std::string>& lines);

// ${XDG_STATE_HOME:-~/.local/state}/merivand/window (host encoding), beside
// the search history; empty when no home is known.
std::string keptWindowPath();
// The file at `path` read (nothing kept when it cannot be read or is not
// the user's own file), and written for the user alone, whole or not at
// all (see SearchHistoryFile.h).
KeptWindow readKeptWindow(const std::string& path);
bool writeKeptWindow(const std::string& path, const KeptWindow& kept);

} // namespace merivand
