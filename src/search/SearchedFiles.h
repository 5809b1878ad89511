#pragma once

#include "platform/DirectoryWalk.h"
#include "platform/HostFile.h"
#include "platform/ShortString.h"
#include "platform/WalkFilter.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <functional>
#include <vector>

namespace merivand {

class OpenDirectory;
struct ProgramState;
struct SearchProgress;
struct SearchRunInputs;

// The files a run searches, in turn: the file list's entries in list order,
// each selected in the list as its turn comes with the file index following
// it, then with Subfolders each walked directory's files.  The progress
// counts the directories walked and the files listed as they are reached.
class SearchedFiles {
public:
    // The files named in the closing note of a run that passed files over.
    static constexpr std::size_t kFilesNamed = 5;

    // A `filter` (held, not owned) leaves out what it will of the list's
    // entries and of the walk (platform/WalkFilter.h); one that lists hidden
    // names has the chosen directory's hidden files follow the list's.
    SearchedFiles(ProgramState& state, SearchRunInputs& inputs, SearchProgress& progress,
                  WalkFilter* filter = nullptr);

    // Directories walked without a file between two questions to `goOn`.
    static constexpr std::size_t kDirectoriesBetweenQuestions = 64;

    // The next file's full path, held until the next call; nullptr once
    // every file has had its turn.  While the walk finds directories
    // without a file, it asks `goOn` whether to go on every
    // kDirectoriesBetweenQuestions of them (false gives nullptr), so that a
    // tree of empty directories shows progress and can be stopped.
    const std::string* next(const std::function<bool()>& goOn = {});
    // Whether next() gave nothing because `goOn` said no.
    bool stopped() const { return stopped_; }
    // Where the file next() gave last is opened, when Edit1 gave its path
    // back as `path`: the directory it was listed in, held open, so that
    // what another user swaps in the tree meanwhile is never followed out
    // of it.  None (the file is opened by `path`) when `path` is another,
    // or the chosen directory is no longer at its path (unreachableError).
    const std::shared_ptr<const OpenDirectory>& directoryFor(std::string_view path) const;
    // The number of that directory in the run: 0 for the chosen one, then
    // the walk's in turn.
    std::size_t directoryNumber() const { return directoryNumber_; }
    // When the chosen directory's path no longer names the directory the
    // file list listed and `path` lies in it, what stands for the change
    // (FileList::changeAtItsPath), else 0: a file there is then refused
    // with it (ESTALE: "access denied" that says so), and nothing is
    // resolved again from the root.  With Subfolders nothing is walked.
    int unreachableError(std::string_view path) const;
    // The chosen directory's path, ending in "/".
    std::string_view chosenDirectory() const { return chosenPrefix_; }

    // Puts Edit1, the selection and the file index back on file `index` of
    // the run, whose path Edit1 gave back as `path`: where the one-after-
    // the-other run leaves them when it ends on that file.
    void returnTo(std::size_t index, const std::string& path);

    // Whether the run walks the tree below the chosen directory: then a
    // file that cannot be read is passed over, wherever it lies.
    bool walksTree() const { return walk_.has_value(); }

    // Subdirectories walked so far that could not be read.
    std::size_t skippedDirectories() const { return walk_ ? walk_->skipped() : 0; }
    // Files passed over so far because they could not be read or had
    // vanished.  Counted from any thread.
    std::size_t skippedFiles() const { return skippedFiles_; }
    // The first kFilesNamed of them in the run's order, by their paths.
    std::vector<std::string> firstSkippedFiles() const;
    void skipFile(std::size_t index, std::string_view path);

private:
    // The next entry of the file list that the filter keeps; false at the list's end.
    bool nextInList();
    // The chosen directory's hidden files, when the filter lists them.
    void listHiddenOfChosen();

    ProgramState& state_;
    SearchRunInputs& inputs_;
    SearchProgress& progress_;
    WalkFilter* filter_;
    const std::size_t entries_; // the file list's entries
    bool inList_ = true;
    bool stopped_ = false;
    int listTurns_ = 0; // entries whose turn has come; counted in an int, so that a
                        // directory of more than 32,767 files is searched to its end
    std::optional<DirectoryWalk> walk_;
    std::shared_ptr<const OpenDirectory> chosen_;    // held open for the run
    int chosenError_ = 0;                            // why it is not, if it is not
    std::string chosenPrefix_;                       // the paths of its files begin so
    std::shared_ptr<const OpenDirectory> directory_; // where the file next() gave last lies,
    std::size_t directoryNumber_ = 0;                // its number
    std::string path_;                               // and the file's path
    std::string directoryPath_;      // the walked directory whose files come now
    std::vector<ShortString> names_; // its files
    std::size_t nextName_ = 0;
    std::atomic<std::size_t> skippedFiles_ = 0;
    mutable std::mutex skippedMutex_;
    std::vector<std::pair<std::size_t, std::string>> firstSkipped_; // by index, at most kFilesNamed
};

// Opens file `index` of the run, whose path Edit1 gave back as `path`, for
// reading: by its name in the directory open as `directoryFd` when there is
// one (directoryFor; -1: none), else by the path, unless the path lies in a
// chosen directory that could not be opened (unreachableError).  With
// Subfolders, a file that may not be read, that vanished since its listing,
// or whose path is too long for the host to open by name, is passed over
// and counted, as a subdirectory that may not be read is: a search of a
// tree meets such files wherever other users keep theirs, and deep down.
// Without the rule, and for any other failure, the error ends the run.
std::optional<HostFile> openSearchedFile(std::string_view path, std::size_t index, int directoryFd,
                                         SearchedFiles& files);

} // namespace merivand
