#pragma once

#include "platform/OpenDirectory.h"
#include "replace/FileIdentity.h"
#include "replace/FileRewrite.h"
#include "replace/TreePlan.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace merivand {

class UndoStore;

// One file a replace (or its undo) came to, and how it went.
struct RewrittenFile {
    std::string file; // relative to the folder searched, program bytes
    RewriteOutcome outcome;
    std::size_t replacements = 0;
    // The file as the replace left it, when it wrote it: an undo puts the
    // old bytes back only while it is still that file.
    std::optional<FileIdentity> after;
    std::size_t kept = 0; // its old bytes' index in the undo store
};

// What a replace did below `root`, for its undo.
struct TreeRewrite {
    std::shared_ptr<const OpenDirectory> root;
    std::vector<RewrittenFile> files;

    std::size_t written() const;
};

// Writes the files `planned` below `root` (rewriteFile, through the folders
// opened from it), each only while it is still the file planned (else
// Changed), its old bytes kept in `undo` first: a file whose old bytes
// could not be kept is not written.  Ends after the file being written
// when `stop` becomes true; the files not come to are not listed.
TreeRewrite rewriteTree(const std::shared_ptr<const OpenDirectory>& root, const std::vector<const PlannedFile*>& planned,
    UndoStore& undo, const std::atomic<bool>& stop, const TreeProgress& progress);

// Puts the old bytes kept in `undo` back in each file `done` wrote
// (restoreFile), each only while it is still as the replace left it.  The
// files listed are those `done` wrote, each with how its undo went.
std::vector<RewrittenFile> undoTree(const TreeRewrite& done, const UndoStore& undo, const std::atomic<bool>& stop,
    const TreeProgress& progress);

} // namespace merivand
