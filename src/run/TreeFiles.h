#pragma once

#include "platform/DirectoryWalk.h"
#include "platform/HostFile.h"
#include "platform/ShortString.h"
#include "platform/WalkFilter.h"
#include "run/FileOpening.h"
#include "run/OperandWalk.h"
#include "run/SearchSink.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace merivand {

class OpenDirectory;
class RunProgress;
struct SearchRequest;

// The files a run searches, in turn: the chosen directory's files (as the
// request lists them, or listed here with its mask), then with Subfolders
// each walked directory's files; or, for a request with operands, the
// files of the named paths (OperandWalk).  The progress counts the
// directories walked and the files listed as they are reached.
class TreeFiles {
public:
    // A `filter` (held, not owned) leaves out what it will of the chosen
    // directory's files and of the walk (platform/WalkFilter.h); one that
    // lists hidden names has the chosen directory's hidden files follow its
    // others.
    TreeFiles(const SearchRequest& request, RunProgress& progress, WalkFilter* filter = nullptr);

    // Directories walked without a file between two questions to `goOn`.
    static constexpr std::size_t kDirectoriesBetweenQuestions = 64;

    // The errno of the chosen directory's listing when the run listed it
    // and it could not be read, else 0.
    int listingError() const { return listingError_; }
    // The number of the chosen directory's own files.
    std::size_t chosenFiles() const { return chosenCount_; }

    // The next file's full path, held until the next call; nullptr once
    // every file has had its turn.  While the walk finds directories
    // without a file, it asks `goOn` whether to go on every
    // kDirectoriesBetweenQuestions of them (false gives nullptr), so that a
    // tree of empty directories shows progress and can be stopped.
    const std::string* next(const std::function<bool()>& goOn = {});
    // Whether `path` is the one next() gave last.
    bool isLast(std::string_view path) const { return path == path_; }
    // Whether next() gave nothing because `goOn` said no.
    bool stopped() const { return stopped_; }
    // Where the file next() gave last is opened: the directory it was
    // listed in, held open, so that what another user swaps in the tree
    // meanwhile is never followed out of it.  None (the file is opened by
    // its path) when the chosen directory could not be opened at the run's
    // start.
    const std::shared_ptr<const OpenDirectory>& directory() const { return directory_; }
    // How that file is opened: Listed, in directory(), for the chosen
    // directory's files and the walk's; for operands as the walk gave it.
    const FileOpening& opening() const { return opening_; }
    // Whether the run searches operands: then every file that cannot be
    // searched is passed over (SearchRequest::operands).
    bool searchesOperands() const { return operands_.has_value(); }
    // With operands: links inside a directory are followed.
    bool followsLinks() const { return followLinks_; }
    // The number of that directory in the run: 0 for the chosen one, then
    // the walk's in turn.
    std::size_t directoryNumber() const { return directoryNumber_; }
    // When the chosen directory's path no longer names the directory held
    // open (or none is) and `path` lies in it, what stands for the change,
    // else 0: a file there is then refused with it (ESTALE: "access denied"
    // that says so), and nothing is resolved again from the root.  With
    // Subfolders nothing is walked then.
    int unreachableError(std::string_view path) const;
    // The chosen directory's path, ending in "/", and the directory held
    // open (none when it is not reachable).
    std::string_view chosenDirectory() const { return chosenPrefix_; }
    const std::shared_ptr<const OpenDirectory>& chosen() const { return chosen_; }

    // Whether the run walks the tree below the chosen directory: then a
    // file that cannot be read is passed over, wherever it lies.
    bool walksTree() const { return walk_.has_value() || operands_.has_value(); }
    // Whether a file that cannot be read is passed over (walksTree, or the
    // request asks for it).
    bool passesOverUnreadable() const { return walksTree() || passOverUnreadable_; }

    // Subdirectories walked so far that could not be read.
    std::size_t skippedDirectories() const { return walk_ ? walk_->skipped() : 0; }
    // Files passed over so far because they could not be read or had
    // vanished.  Counted from any thread.
    std::size_t skippedFiles() const { return skippedFiles_; }
    // The first few of them in the run's order, by their paths.
    std::vector<std::string> firstSkippedFiles() const;
    void skipFile(std::size_t index, std::string_view path);

private:
    const std::string* nextOperand();
    void listChosen(const SearchRequest& request);
    void skipLeftOut(const std::vector<std::string>* names, const std::string& prefix);
    // Keeps of the chosen directory's files those the filter keeps.
    void siftChosen(const SearchRequest& request, WalkFilter& filter);

    RunProgress& progress_;
    std::size_t chosenCount_ = 0;
    bool passOverUnreadable_ = false;
    int listingError_ = 0;
    bool stopped_ = false;
    std::optional<DirectoryWalk> walk_;
    std::optional<OperandWalk> operands_;
    bool followLinks_ = false;
    FileOpening opening_;
    std::shared_ptr<const OpenDirectory> chosen_;    // held open for the run
    int chosenError_ = 0;                            // why it is not, if it is not
    std::string chosenPrefix_;                       // the paths of its files begin so
    std::shared_ptr<const OpenDirectory> directory_; // where the file next() gave last lies,
    std::size_t directoryNumber_ = 0;                // its number
    std::string path_;                               // and the file's path
    std::string directoryPrefix_;    // the directory whose files come now, ending in "/"
    std::vector<ShortString> listed_; // the files the run listed itself
    const std::vector<ShortString>* names_ = &listed_; // the files of that directory
    std::size_t nextName_ = 0;
    std::size_t drawn_ = 0;                   // files next() gave
    std::vector<std::string> chosenLeftOut_;  // the chosen directory's files left out for their names
    std::atomic<std::size_t> skippedFiles_ = 0;
    mutable std::mutex skippedMutex_;
    std::vector<std::pair<std::size_t, std::string>> firstSkipped_; // by index, at most kFilesNamed
};

// Why a file was not opened: the reason told to the sink, the error's
// message and the host's errno when there was one.
struct NotOpened {
    PassedOver why = PassedOver::Unreadable;
    std::string message;
    int hostError = 0;
};

// Opens file `index` of the run, at `path`, for reading: by its name in the
// directory open as `directoryFd` when there is one (-1: none), else by
// the path, unless the path lies in a chosen directory that could not be
// opened (unreachableError).  With Subfolders, a file that may not be read,
// that vanished since its listing, or whose path is too long for the host
// to open by name, is passed over and counted, as a subdirectory that may
// not be read is: a search of a tree meets such files wherever other users
// keep theirs, and deep down.  Without the rule, and for any other failure,
// the error ends the run.  With operands, the file is opened as `opening`
// says, and every failure passes it over.  `notOpened` then says why.
std::optional<HostFile> openSearchedFile(std::string_view path, std::size_t index, const FileOpening& opening,
    int directoryFd, TreeFiles& files, NotOpened& notOpened);

} // namespace merivand
