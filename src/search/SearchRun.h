#pragma once

#include "exclude/LeftOutCount.h"
#include "platform/ShortString.h"
#include "run/RunSearch.h"
#include "run/SearchProgress.h"
#include "scan/SearchRules.h"
#include "search/SearchProgress.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace merivand {

class FileList;
struct ProgramState;
class RunIndex;

// What the run takes from the main window.
struct SearchRunInputs {
    ShortString comboText;       // ComboBox1's text (cut at 255 bytes again by the run)
    bool caseSensitive = false;  // CheckBox1 checked
    FileList& fileList;          // the hidden FileLstBox: select, selected index, full path
    // The hidden Edit1: the run puts each file's full path there, however
    // long, and reads the path back from there.
    std::function<void(const std::string&)> setEdit1;
    std::function<std::string()> edit1;
    // Watches the run and may stop it; none: the run goes to its end.
    SearchRunObserver* observer = nullptr;
    // Threads that scan the files; 1 scans them one after the other on the
    // calling thread.  The outcome is the same either way.
    unsigned threads = 1;
    // The text rules of this run ([Search] of the settings file, read by the
    // caller as the run starts); all off by default.
    SearchRules rules{};
    // Told once, after the work files are closed, how many subdirectories
    // and how many files of the tree could not be read (or had vanished)
    // and were passed over, with the paths of the first few of those files
    // (only when there were any).
    std::function<void(std::size_t directories, std::size_t files, const std::vector<std::string>& firstFiles)>
        reportSkipped{};
    // Told once, after the work files are closed, how many files were passed
    // over as binary (rules.skipBinary; only when there were any).
    std::function<void(std::size_t files)> reportBinary{};
    // Told once, after the work files are closed, what rules.leaveOut left
    // out (only when it left out anything).
    std::function<void(const LeftOutCount& count)> reportLeftOut{};
    // The bytes of comboText before it was cut, where the caller knows them:
    // a pattern longer than 255 bytes is refused, not cut.
    std::size_t typedBytes = 0;
    // The index of the tree ([Search] Index; run/RunIndex.h); none: every
    // file is read.  The hits and the work files are the same either way.
    RunIndex* index = nullptr;
};

enum class SearchRunResult {
    EmptySearchString, // nothing touched; the caller shows the warning box
    Completed,         // DataFile and JointFile hold this run's hits, both closed
    Stopped,           // the observer stopped it: they hold the hits found so far, both closed
};

// The search run up to the result list (which the caller opens on
// Completed): entry 0 selected, the empty test, the work files bound and
// truncated, every listed file scanned line by line, the hits written,
// DataFile and JointFile flushed and closed.  The files' search itself is
// the run of every front end (run/RunSearch.h), asked for the file list's
// directory, mask and names; this is the main window's side of it: Edit1,
// the file list, the file index and the work files.
//
// Throws EInOutError for a failing file operation (the run is abandoned
// there, files left as they are).  Before any work file is touched it
// throws EInOutError when the file list's directory could not be read (the
// code of the host's error: 5 for a directory that may be entered but not
// listed), and ProgramError when the work-file paths are unusable: empty
// (the settings could not be read at start) or two of them naming the same
// file.  Every file is listed and searched whatever the length of its path,
// and its hit locations are written whole.  With rules.regex, an invalid
// pattern throws PatternError first of all, and a line on which the
// pattern takes more work than a line may take abandons the run there with
// PatternWorkExceeded, naming the file and the line; the lines go to
// scan/MatchScanner.h.
//
// The chosen directory is the one the file list listed, held open since;
// its files are opened relative to it, by the names listed, so no path
// below it is resolved again from the root.  (A file whose path Edit1
// gives back changed is opened by that path.)
//
// With rules.subfolders, the files of each subdirectory follow, depth
// first (platform/DirectoryWalk.h), each listed as the file list lists
// its own directory, with the file list's mask.  Every file goes through
// Edit1 like those of the list; each directory below is opened relative to
// its parent's open directory and each file relative to its directory's.
// A subdirectory or a file of the tree (the chosen directory's own files
// included) that may not be read, that vanished since it was listed, or
// whose path is longer than the host opens by name, is passed over and
// counted (reportSkipped).
// A stop is also asked for between directories of the walk.  The run's
// rules become the rules of the list (ProgramState::listRules) once the
// work files are truncated.
//
// With rules.leaveOut, what it leaves out of the list's entries and of the
// tree is passed over and counted (exclude/LeaveOut.h, reportLeftOut); a
// MaxFileSize or date it cannot read throws LeaveOutError before any work
// file is touched.
//
// With rules.detectEncoding each file is read in its own encoding and its
// hit lines are written in the program's code page; with rules.skipBinary
// a file that looks binary is passed over and counted (reportBinary).  See
// scan/FileScanner.h.
//
// A listed file that is DataFile or JointFile (same device and inode) is
// not scanned, so a run over the directory holding them always ends.
// Line numbers are not limited to 16 bits.
//
// With an observer, the run asks it before each listed file and before each
// read of a file's bytes whether to stop (see SearchRunObserver), and keeps
// a SearchProgress up to date for it.  A stopped run ends as a completed one
// does, with whole records only: each DataFile line written has its
// JointFile record, and a hit that the scan had not yet reported when the
// stop came (its line not read to its end) is left out, so the work files
// hold the first records of what the whole run would have written.  The
// file being read is closed; Edit1, the file list's selection and the file
// index stay on it.  A run that is not stopped does exactly what it does
// without an observer.  The searched files' bytes come through
// SearchSource::current().
//
// With more than one thread, a bounded window of files (1024 per thread) is in
// flight: the files are opened and scanned on the threads while the calling
// thread writes the hits in list order (see OrderedScan).  The work files,
// the error of a failing file (with the hits of the files before it and
// those found in it before it failed, and nothing of the files after it),
// what an abandoned run leaves on disk, a stop, Edit1, the selection and the
// file index at the end are those of the one-thread run; only more than one
// searched file is open at a time.  The threads open the files in tables
// of descriptors of their own where the host allows
// (run/WorkerDirectories.h), and have all ended when runSearch returns.
// The observer is asked on the calling thread, before each file's hits are
// written and while they are awaited.
SearchRunResult runSearch(ProgramState& state, SearchRunInputs& inputs);

class WindowSink;

// The same run in three steps, for a window that searches the files on a
// thread of its own: the steps before the files are searched and after
// them on the window's thread, the search itself on the other.  runSearch
// is these three on one thread, its observer asked at each of the run's
// checkpoints.  While search() goes on, nothing but search() touches the
// inputs, the file list and the work files.
class SearchRunSteps {
public:
    // Everything up to the search of the files: the empty test, the checks,
    // the work files opened (throws as runSearch does).
    SearchRunSteps(ProgramState& state, SearchRunInputs& inputs);
    ~SearchRunSteps();
    SearchRunSteps(const SearchRunSteps&) = delete;
    SearchRunSteps& operator=(const SearchRunSteps&) = delete;

    // The run ends here (EmptySearchString): nothing else is done.
    bool emptySearchString() const { return searchString_.empty(); }
    // The files searched, on any one thread, to their end or `stop`.
    SearchOutcome search(const StopToken& stop);
    // Where search() publishes how far it has come, for any thread to read.
    const RunProgress& progress() const { return progress_; }
    // The steps after it: Edit1, the selection and the file index on the
    // file where it ended, the work files flushed and closed (or, for a
    // failed run, its error thrown, the work files left as they are), and
    // what was passed over reported.
    SearchRunResult finish(const SearchOutcome& outcome);

private:
    ProgramState& state_;
    SearchRunInputs& inputs_;
    ShortString searchString_;
    RunProgress progress_;
    std::vector<ShortString> names_;
    std::vector<std::string> leftOut_;
    SearchRequest request_;
    std::unique_ptr<WindowSink> sink_;
};

} // namespace merivand
