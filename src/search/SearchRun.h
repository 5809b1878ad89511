#pragma once

#include "platform/ShortString.h"
#include "workfiles/SearchRules.h"

#include <functional>

namespace merivand {

class FileList;
struct ProgramState;

// What the run takes from the main window.
struct SearchRunInputs {
    ShortString comboText;       // ComboBox1's text (cut at 255 bytes again by the run)
    bool caseSensitive = false;  // CheckBox1 checked
    FileList& fileList;          // the hidden FileLstBox: select, selected index, full path
    // The hidden Edit1: the run puts each file's full path there and reads
    // the path back from there.
    std::function<void(const ShortString&)> setEdit1;
    std::function<ShortString()> edit1;
    // The text rules of this run ([Search] of the settings file, read by the
    // caller as the run starts); all off by default.
    SearchRules rules{};
    // Told once, after the work files are closed, how many subdirectories
    // could not be read and were passed over (only when there were any).
    std::function<void(std::size_t count)> reportSkippedDirectories{};
};

enum class SearchRunResult {
    EmptySearchString, // nothing touched; the caller shows the warning box
    Completed,         // DataFile and JointFile hold this run's hits, both closed
};

// The search run up to the result list (which the caller opens on
// Completed): entry 0 selected, the empty test, the work files bound and
// truncated, every listed file scanned line by line, the hits written,
// DataFile and JointFile flushed and closed.
//
// Throws EInOutError for a failing file operation (the run is abandoned
// there, files left as they are), and ProgramError, before any work file is
// touched, when the work-file paths are unusable: empty (the settings could
// not be read at start) or two of them naming the same file.
//
// With rules.subfolders, the files of each subdirectory follow, depth
// first (platform/DirectoryWalk.h), each listed as the file list lists
// its own directory, with the file list's mask.  Every file goes through
// Edit1 like those of the list.  The run's rules become the rules of the
// list (ProgramState::listRules) once the work files are truncated.
//
// A listed file that is one of the work files (same device and inode) is
// not scanned, so a run over the directory holding them always ends.
// Line numbers are not limited to 16 bits.
SearchRunResult runSearch(ProgramState& state, SearchRunInputs& inputs);

} // namespace merivand
