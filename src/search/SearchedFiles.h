#pragma once

#include "platform/DirectoryWalk.h"
#include "platform/HostFile.h"
#include "platform/ShortString.h"

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace merivand {

struct ProgramState;
struct SearchProgress;
struct SearchRunInputs;

// The files a run searches, in turn: the file list's entries in list order,
// each selected in the list as its turn comes with the file index following
// it, then with Subfolders each walked directory's files.  The progress
// counts the directories walked and the files listed as they are reached.
class SearchedFiles {
public:
    SearchedFiles(ProgramState& state, SearchRunInputs& inputs, SearchProgress& progress);

    // The next file's full path; nothing once every file has had its turn.
    std::optional<std::string> next();

    // Puts Edit1, the selection and the file index back on file `index` of
    // the run, whose path Edit1 gave back as `path`: where the one-after-
    // the-other run leaves them when it ends on that file.
    void returnTo(std::size_t index, const std::string& path);

    // Whether file `index` of the run lies below the chosen directory.
    bool isWalked(std::size_t index) const { return index >= entries_; }

    // Subdirectories walked so far that could not be read.
    std::size_t skippedDirectories() const { return walk_ ? walk_->skipped() : 0; }
    // Files below the chosen directory passed over so far because they could
    // not be read.  Counted from any thread.
    std::size_t skippedFiles() const { return skippedFiles_; }
    void skipFile() { ++skippedFiles_; }

private:
    ProgramState& state_;
    SearchRunInputs& inputs_;
    SearchProgress& progress_;
    const std::size_t entries_; // the file list's entries
    bool inList_ = true;
    int listTurns_ = 0; // entries whose turn has come; counted in an int, so that a
                        // directory of more than 32,767 files is searched to its end
    std::optional<DirectoryWalk> walk_;
    std::string directory_;          // the walked directory whose files come now
    std::vector<ShortString> names_; // its files
    std::size_t nextName_ = 0;
    std::atomic<std::size_t> skippedFiles_ = 0;
};

// Opens file `index` of the run for reading.  A file below the chosen
// directory that may not be read, or whose path is too long for the host
// to open by name, is passed over and counted, as a subdirectory that may
// not be read is: a search of a tree meets such files wherever other users
// keep theirs, and deep down.  In the chosen directory itself, and for any
// other failure, the error ends the run.
std::optional<HostFile> openSearchedFile(std::string_view path, std::size_t index, SearchedFiles& files);

} // namespace merivand
