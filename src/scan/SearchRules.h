#pragma once

#include "exclude/LeaveOutRules.h"
#include "scan/Encoding.h"

namespace merivand {

// The text rules of one search run: how a file's bytes are cut into lines,
// what the occurrence test covers, and which files are searched.  All off is
// the program's own reading rules: lines end at CR, a line is its first 255
// bytes, the search string is compared byte by byte, and only the chosen
// directory's files are searched.  The settings file's [Search] section
// gives all but the encoding, which the code page gives.  The result list, the
// viewer and the editor's line number follow the rules of the run that
// wrote the list.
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
    // The program's own encoding, its code page (UTF-8 or Shift JIS): the
    // search string's and the hit lines' encoding, whose characters decide
    // where a piece of a long line is cut and where the whole-character test
    // finds boundaries.  The scan reads no code page of its own: the one who
    // starts the run puts it here.
    Encoding encoding = Encoding::shiftJis();
    // Each file is read in its own encoding (a byte-order mark, else UTF-8,
    // Shift JIS or EUC-JP by its bytes); hit lines are written in the
    // program's code page, and the viewer shows a file's lines as the run
    // read them, converted from its encoding.
    bool detectEncoding = false;
    // A file whose first 64 KiB hold a NUL and that is not UTF-16 is passed
    // over as binary.
    bool skipBinary = false;
    // The search string is a regular expression (PatternMatcher.h); its
    // lines are scanned by MatchScanner.
    bool regex = false;
    // A hit begins and ends at a word boundary (WholeWord.h), for a plain
    // search string and for a pattern.
    bool wholeWord = false;
    // A plain search string matches the full- and half-width forms of its
    // characters, and hiragana and katakana of the same sound, alike
    // (CharacterFold.h): each compared character by character.
    bool foldWidth = false;
    bool foldKana = false;
    // What is left out of the tree: names, ignore files, hidden names,
    // size and date (exclude/LeaveOut.h); none of it by default.
    LeaveOutRules leaveOut{};

    bool operator==(const SearchRules&) const = default;

    // Text as Linux writes it: any line end, whole lines, whole characters,
    // each file in its own encoding, binary files passed over, hit lines in
    // UTF-8 (merivand-grep's rules, and the window's replace's).
    static SearchRules linuxText()
    {
        SearchRules rules;
        rules.anyLineEnd = true;
        rules.wholeLine = true;
        rules.wholeCharacters = true;
        rules.detectEncoding = true;
        rules.skipBinary = true;
        rules.encoding = Encoding::utf8();
        return rules;
    }

    // True when lines are read and tested by the program's own rules.
    bool areTheProgramsOwn() const { return !anyLineEnd && !wholeLine && !wholeCharacters; }
};

} // namespace merivand
