#pragma once

#include <cstddef>
#include <string>

namespace merivand {

// The files and folders a search left out by its LeaveOutRules, by why.
struct LeftOutCount {
    struct Reasons {
        std::size_t name = 0;       // an Exclude pattern (--exclude, --exclude-dir)
        std::size_t ignoreFile = 0; // an ignore file, or ".git"
        std::size_t size = 0;       // larger than MaxFileSize
        std::size_t date = 0;       // modified outside ModifiedAfter and ModifiedBefore

        std::size_t total() const { return name + ignoreFile + size + date; }
        bool operator==(const Reasons&) const = default;
    };
    Reasons files{};
    Reasons folders{}; // walked no further, with what is in them

    bool any() const { return files.total() + folders.total() > 0; }
    bool operator==(const LeftOutCount&) const = default;
};

// The one line of the note at the end of a search that left something out
// (program code-page text): how many files and folders, and why.
std::string leftOutText(const LeftOutCount& count);

// The same line in English, for merivand-grep's messages:
// "left out 7 files (3 by name, 4 by an ignore file) and 1 folder (1 by name)".
std::string leftOutLine(const LeftOutCount& count);

} // namespace merivand
