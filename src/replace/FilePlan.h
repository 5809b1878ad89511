#pragma once

#include "replace/FileIdentity.h"
#include "replace/LineEdit.h"
#include "scan/LineMatcher.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace merivand {

class FileScanner;

// A hit line before and after its replacements, in UTF-8.
struct PlannedLine {
    std::int64_t lineNumber = 0;
    std::string before;
    std::string after;
    std::vector<MatchSpan> replaced; // where the replacements lie in `after`
};

// What a replace would do to one file.
struct FilePlan {
    FileIdentity identity; // the file as it was searched
    std::vector<LineEdit> edits;
    std::vector<PlannedLine> lines;
    bool binary = false;
    int error = 0; // errno when it could not be read
};

// The text a match of a hit line is replaced by: `line` the whole hit
// line, `match` the match's span in it.
using ReplacementFor = std::function<std::string(std::string_view line, const MatchSpan& match)>;

// Searches the file open as `fd` (from its start) with `scanner` and plans
// the replacement of every match.  The scanner's rules must be those of a
// replace: any line end, whole lines handed on, each file in its own
// encoding, binary files passed over, UTF-8 as the program's code page.
FilePlan planFile(int fd, FileScanner& scanner, const ReplacementFor& replacement);

} // namespace merivand
