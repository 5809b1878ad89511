#pragma once

namespace merivand {

class TIniFile;

// The text rules of one search run, from the [Search] section of the
// settings file.  All off is the program's own reading rules: lines end at
// CR, a line is its first 255 bytes, the search string is compared byte by
// byte, and only the chosen directory's files are searched.  The result
// list, the viewer and the editor's line number follow the rules of the run
// that wrote the list.
struct SearchRules {
    // A line ends at CR LF, at a CR alone or at an LF alone.
    bool anyLineEnd = false;
    // The occurrence test covers the whole line, however long; the viewer
    // shows every line whole.
    bool wholeLine = false;
    // An occurrence begins and ends on character boundaries of the code
    // page, and letter case is folded only in single-byte characters.
    bool wholeCharacters = false;
    // The subdirectories are searched too, depth first.
    bool subfolders = false;
    // The search string is a regular expression (scan/PatternMatcher.h).
    bool regex = false;
    // A hit begins and ends at a word boundary (scan/WholeWord.h), for a
    // plain search string and for a pattern.
    bool wholeWord = false;

    bool operator==(const SearchRules&) const = default;
};

// Reads [Search] AnyLineEnd, WholeLine, WholeCharacters, Subfolders, Regex
// and WholeWord with the settings object's boolean read, each false by
// default.
SearchRules readSearchRules(const TIniFile& settings);

} // namespace merivand
