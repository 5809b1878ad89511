#pragma once

// The lines of a run as the result list and the viewer mark them: a table
// of (rules, search string, line) and the characters of the shown line
// that are marked, the run's own matches (its pattern, whole words, letter
// case, and characters of Shift JIS).

#include "app/ProgramState.h"
#include "platform/CodePage.h"
#include "scan/FileScanner.h"
#include "scan/SearchRules.h"
#include "support/TempDir.h"
#include "workfiles/HitLocation.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace merivand::test {

using RowMarks = std::vector<std::pair<qsizetype, qsizetype>>;

struct RunMarkCase {
    const char* what;
    SearchRules rules;
    bool matchCase;
    std::string searchString;
    std::string line; // Shift JIS, the program's code page
    RowMarks marks;   // (first character, length) in the line as shown
};

inline SearchRules withRegex(SearchRules rules = {})
{
    rules.regex = true;
    return rules;
}

inline const std::vector<RunMarkCase>& runMarkCases()
{
    static const std::vector<RunMarkCase> cases = {
        {"a pattern marks what it matched", withRegex(), true, "a.b", "axb and a.b", {{0, 3}, {8, 3}}},
        {"a pattern, letter case folded", withRegex(), false, "A.B", "xaxb", {{1, 3}}},
        {"a whole word is no part of a word", {.wholeWord = true}, true, "cat", "concatenate cat", {{12, 3}}},
        {"letter case kept", {}, true, "Find", "find Find FIND", {{5, 4}}},
        {"letter case folded", {}, false, "find", "find Find FIND", {{0, 4}, {5, 4}, {10, 4}}},
        // 表 ends in the byte of "\": only the "\" after it is a character.
        {"Shift JIS, whole characters", {.wholeCharacters = true}, true, "\\", "\x95\x5C\\x", {{1, 1}}},
        // テ. matches テス, two characters of four bytes.
        {"Shift JIS, a pattern", withRegex(), true, "\x83\x65.", "a\x83\x65\x83\x58\x83\x67", {{1, 2}}},
    };
    return cases;
}

// Writes the work files as a run with the case's rules leaves them after
// searching `file` (the case's line as its line 2): the hit found, its
// records, the rules and the search string kept for the list.
inline void writeRunOf(const RunMarkCase& c, ProgramState& state, const std::string& file)
{
    writeFile(file, "first\r\n" + c.line + "\r\nlast\r\n");
    std::string lines, locations;
    struct Records : HitSink {
        std::string& lines;
        std::string& locations;
        const std::string& path;
        Records(std::string& l, std::string& j, const std::string& p) : lines(l), locations(j), path(p) {}
        bool hit(const Hit& hit) override
        {
            appendHitRecords(lines, locations, path, hit.line, hit.lineNumber);
            return true;
        }
    } records(lines, locations, file);
    const std::string bytes = readFile(file);
    std::size_t at = 0;
    FileScanner(c.searchString, c.matchCase, c.rules)
        .scan([&](char* into, std::size_t size) {
            const std::size_t n = std::min(size, bytes.size() - at);
            std::copy_n(bytes.data() + at, n, into);
            at += n;
            return n;
        }, records);
    ASSERT_EQ(locations, file + ",2\r\n") << "the case's line is the run's one hit";
    writeFile(state.paths.dataFile.bytes(), lines);
    writeFile(state.paths.jointFile.bytes(), locations);
    writeFile(state.paths.pointerFile.bytes(), locations);
    state.listRules = c.rules;
    state.listRun.searchString = ShortString(c.searchString);
    state.listRun.matchCase = c.matchCase;
}

} // namespace merivand::test
