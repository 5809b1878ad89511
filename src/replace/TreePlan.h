#pragma once

#include "platform/OpenDirectory.h"
#include "replace/FilePlan.h"
#include "replace/FileRewrite.h"
#include "scan/SearchRules.h"

#include <atomic>
#include <ctime>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace merivand {

// A replace over the files a search listed: what was searched for (UTF-8,
// a pattern with rules.regex), by which rules, and the replacement text
// (UTF-8; with a pattern $1 ... $9 and ${name} stand for its groups).
struct TreeReplace {
    std::string searchText;
    bool caseSensitive = false;
    SearchRules rules;
    std::string replacement;
    // When the search that listed the files started (searchMoment()): a
    // file whose status changed at or after it is not planned (Changed).
    std::optional<timespec> searchedAt = std::nullopt;
};

// Now, by the clock the host stamps a file's changes with (the coarse
// real-time clock): a file written after this moment has a change time
// (ctime) at or after it, which nobody can set back.
timespec searchMoment();

// The rules a replace reads files by: the search's pattern options, lines
// ending at any line end and taken whole, each file in its own encoding,
// binary files passed over, text in UTF-8.
SearchRules replaceRules(const SearchRules& searched);

// One file's plan.  `verdict` is what writing it would give, as far as it
// is known before anything is written: Written when it may be written,
// Untouched when nothing in it changes (no hit any more), otherwise why it
// will not be (a link, another user's file, one changed since the search,
// a replacement its encoding cannot hold ...).
struct PlannedFile {
    std::string file; // relative to the folder searched, program bytes
    FilePlan plan;
    RewriteOutcome verdict;

    bool writable() const { return verdict.result == RewriteResult::Written; }
    std::size_t replacements() const { return plan.edits.size(); }
};

// Told before each file is planned: how many are done, and its name.
using TreeProgress = std::function<void(std::size_t done, const std::string& file)>;

// Plans `replace` in each of `files` below `root` (paths relative to it,
// program bytes, in the order to show them), reading each file through
// the folders opened from `root` (FileBelow.h), never through a link.
// Ends early, with the files planned so far, when `stop` becomes true.
// Throws PatternError for an invalid pattern, before any file is read.
std::vector<PlannedFile> planTree(const std::shared_ptr<const OpenDirectory>& root,
    const std::vector<std::string>& files, const TreeReplace& replace, const std::atomic<bool>& stop,
    const TreeProgress& progress);

} // namespace merivand
