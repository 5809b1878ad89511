#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace merivand {

// The name patterns that leave files and folders out of a search, each
// matched against a file's or folder's own name (exclude/GlobMatch.h), in
// the chosen directory and at every level below it.
class NamePatterns {
public:
    // Adds the patterns of an Exclude text (program bytes): separated by
    // ";", white space around each dropped, empty ones skipped; one ending
    // in "/" names folders only, any other files and folders alike.
    void addList(std::string_view programList);
    // Adds one pattern (program bytes) for files only, as grep's --exclude,
    // or for folders only, as its --exclude-dir.
    void addFilePattern(std::string_view programPattern);
    void addFolderPattern(std::string_view programPattern);

    bool empty() const { return files_.empty() && folders_.empty(); }

    // Whether the file, or the folder, named `hostName` is left out.
    bool leavesOutFile(std::string_view hostName) const;
    bool leavesOutFolder(std::string_view hostName) const;

private:
    std::vector<std::string> files_;   // host form
    std::vector<std::string> folders_; // host form
};

} // namespace merivand
