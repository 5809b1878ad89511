#pragma once

#include "replace/FileRewrite.h"
#include "replace/TreePlan.h"
#include "replace/TreeRewrite.h"

#include <cstddef>
#include <string>
#include <vector>

namespace merivand {

// The texts of the desktop window's replace, in UTF-8.

// Why a file is not (or was not) written, in a few words; empty for a
// file that is (or was) written.
std::string rewriteReason(const RewriteOutcome& outcome);

// The plan's count: "3 ファイルの 5 箇所を置換します".
std::string planCountText(std::size_t files, std::size_t replacements);

// What a run said in the status bar: a line, and the details behind it
// (one "file: why" line for each file not written).
struct ReplaceNote {
    std::string text;
    std::string details;
};

// After a replace: the files and replacements written, and the files that
// were meant to be (planned writable and ticked, or refused in the plan)
// but were not, with why.  `stopped`: the run was stopped before its end.
ReplaceNote replaceNote(const TreeRewrite& done, const std::vector<const PlannedFile*>& refused, bool stopped);

// After an undo: the files put back, and those that were not, with why
// (a file changed since the replace is not put back).
ReplaceNote undoNote(const std::vector<RewrittenFile>& undone, bool stopped);

} // namespace merivand
