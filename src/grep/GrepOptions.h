#pragma once

#include "exclude/LeaveOutRules.h"

#include <optional>
#include <string>
#include <vector>

namespace merivand {

// What the command line of merivand-grep asks for:
//     merivand-grep [OPTIONS] PATTERN [PATH...]
// Short options may be bundled (-rni) and -e may carry its pattern
// (-eFOO); long options take their value after "=" or as the next
// argument.  "--" ends the options.  -n and -r are accepted and change
// nothing: line numbers are always printed and directories always walked.
struct GrepOptions {
    enum class Action { Search, Help, Version, Fault };
    enum class Colour { Auto, Always, Never };
    // What is printed for the files searched: each hit line, the number of
    // hit lines per file (-c), the names of the files with a hit (-l), or
    // JSON Lines (--json).
    enum class Output { Lines, Count, FilesWithMatches, Json };

    Action action = Action::Search;
    std::string fault; // for Fault: what was wrong, one line

    std::string pattern;
    bool fixedString = false;   // -F
    bool ignoreCase = false;    // -i: ASCII letters only
    bool wholeWord = false;     // -w
    bool foldWidth = false;     // --fold-width (a pattern folds its literals and classes)
    bool foldKana = false;      // --fold-kana
    bool followLinks = false;   // -R: links met inside a directory are followed too
    std::optional<bool> withFileName; // -H / -h; none: when more than one file may be searched
    Output output = Output::Lines;
    Colour colour = Colour::Auto;
    unsigned threads = 0; // --threads N; 0: one per processor
    std::vector<std::string> paths; // none given: "."
    // What is left out of the directories walked (exclude/LeaveOut.h):
    // --exclude=GLOB and --exclude-dir=GLOB (grep's meaning, each
    // repeatable), --ignore-files (then hidden names are left out too, as
    // ripgrep leaves them out, unless --hidden), --max-filesize=NUM[KMG],
    // --newer=DATE, --older=DATE.  Sizes and dates are checked as they are
    // read: a fault names the option.
    LeaveOutRules leaveOut{};
    // --replace TEXT: each match replaced by TEXT (with a pattern, $1 ...
    // $9 and ${name} its groups), the lines printed as they would be;
    // --in-place: the files written instead (src/replace); --backup[=SUFFIX]:
    // with --in-place, the old bytes kept beside each file as its name and
    // SUFFIX ("~").
    std::optional<std::string> replacement;
    bool inPlace = false;
    // --index: the trees searched are indexed in ${XDG_CACHE_HOME:-~/.cache}/
    // merivand/index/ ([Search] Index; index/TreeIndex.h), and later searches
    // read only the files that may hold PATTERN; the output is the same.
    bool index = false;
    std::optional<std::string> backupSuffix;

    // Whether hidden names below a PATH are walked and searched.
    bool walksHidden() const { return !leaveOut.ignoreFiles || leaveOut.hidden; }
};

// Reads the arguments after the program's name.  --help and --version win
// over what follows them; an unknown option, a missing value, a second
// pattern, no pattern and --json with -c or -l are faults.
GrepOptions parseGrepOptions(const std::vector<std::string>& arguments);

// The texts of --help and --version, each ending in a line end.
std::string grepHelpText();
std::string grepVersionText();

} // namespace merivand
