#pragma once

#include <string>
#include <vector>

namespace merivand {

// What a search leaves out of the tree, as the settings ([Search] Exclude,
// IgnoreFiles, Hidden, MaxFileSize, ModifiedAfter, ModifiedBefore) or a
// command line give it; all empty or off is the program's own rule: every
// file the mask lists is searched, hidden names never.  Texts are program
// code-page bytes, read as LeaveOut reads them (exclude/LeaveOut.h).
struct LeaveOutRules {
    // ";"-separated name patterns; one ending in "/" names folders only.
    std::string exclude{};
    // Patterns of grep's --exclude (files only) and --exclude-dir (folders only).
    std::vector<std::string> excludeFiles{};
    std::vector<std::string> excludeFolders{};
    // The files git would call ignored, and those of ".ignore" files, are
    // left out; ".git" is never searched.
    bool ignoreFiles = false;
    // Names beginning with "." are searched and walked too.
    bool hidden = false;
    // A size in bytes, with K, M or G after it (exclude/ByteSize.h); a
    // larger file is left out.  Empty: no limit.
    std::string maxFileSize{};
    // Dates (exclude/DateBound.h): a file last modified before
    // modifiedAfter, or at or after modifiedBefore, is left out.
    std::string modifiedAfter{};
    std::string modifiedBefore{};

    bool operator==(const LeaveOutRules&) const = default;

    // Whether nothing is left out but by the program's own rule.
    bool areNone() const { return *this == LeaveOutRules{}; }
};

} // namespace merivand
