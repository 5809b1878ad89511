#pragma once

#include "platform/HostFile.h"
#include "platform/ShortString.h"
#include "scan/Hit.h"
#include "scan/SearchRules.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace merivand {

class OpenDirectory;
class RunIndex;
class RunProgress;

// The paths named on a command line, searched in place of a chosen
// directory (run/OperandWalk.h): each a file, searched whatever it is
// (links followed; "-" the standard input), or a directory, walked with
// everything below it.  Paths are the host's bytes: such a run is made for
// the UTF-8 code page, whose bytes they are.
struct SearchOperands {
    std::vector<std::string> paths; // none: "."
    // Links met inside a directory are followed too (to files and
    // directories); a directory that leads back into one being walked is
    // passed over (PassedOver::Loop).
    bool followLinks = false;
    // Names beginning with "." below a named path are searched and walked.
    bool hidden = true;
};

// What one search run over a directory is asked to do.  All texts are
// program code-page bytes.
struct SearchRequest {
    // The chosen directory, by its path (how its files are named to the
    // sink), and, when the caller holds it open already, the directory
    // itself: it is then listed, walked and searched through it, and the
    // path is never opened again.  Without it (and without `names`) the run
    // opens the path once as it starts.  Either way, when the path names
    // another directory than the one held (or none) by then, nothing is
    // walked and the chosen directory's first file ends the run (Failed; at
    // once when it has none): the hits would name files that are not the
    // ones searched.
    std::string directory;
    std::shared_ptr<const OpenDirectory> open;
    // With operands, those are searched instead, in their order, and
    // `directory`, `open`, `mask`, `names`, `leftOut` and rules.subfolders
    // are not asked.  Every file of such a run that cannot be searched (it
    // cannot be opened or read, a line of it takes a pattern too much work,
    // it is one of passOver) is passed over and told to the sink with its
    // reason and the host's error, and the run goes on; a file that
    // vanished from its directory since it was listed, or is no longer a
    // regular file, is passed over as Vanished.
    std::optional<SearchOperands> operands;
    // The mask of the files searched ("*.*", "*.c;*.h"), at every level.
    std::string mask = "*.*";
    // The chosen directory's own files, in the order searched, when the
    // caller listed them already (a window's file list, through `open`;
    // held by the caller for the run); none: the run lists them with
    // `mask`.  A name listed that has vanished by its turn is an
    // error of the run (passed over with rules.subfolders).
    const std::vector<ShortString>* names = nullptr;
    // With `names`: the files of the chosen directory its listing left out
    // for their names (FileListing::leftOut), counted as passed over with
    // rules.subfolders; none: there were none.
    const std::vector<std::string>* leftOut = nullptr;
    // The search string as typed, or the pattern with rules.regex.
    std::string searchString;
    bool caseSensitive = false;
    SearchRules rules{};
    // What the sink is given of a hit line: at most 255 bytes of it, as the
    // work files hold them, or (with rules.wholeLine) the line whole.
    HandOn handOn = HandOn::Pieces;
    // Each file's scan ends at its first hit line (a front end that names
    // the files with a hit only).
    bool firstHitOnly = false;
    // A file that may not be read, or vanished since it was listed, is
    // passed over (and told to the sink) also without rules.subfolders,
    // which always passes such files over; without either it ends the run.
    bool passOverUnreadable = false;
    // Threads that scan the files; 1 scans them one after the other on the
    // calling thread.  What the sink receives is the same either way.
    unsigned threads = 1;
    // Files never searched, whatever their names (the files the caller
    // writes the hits to, so that a run never reads its own output).
    std::vector<HostFile::FileIdentity> passOver;
    // Where the run publishes its progress; none: it publishes none.
    RunProgress* progress = nullptr;
    // An index of the tree (run/RunIndex.h) that rules out the files that
    // cannot hold a hit and learns the bytes of those read; none: every
    // file is read.  The run's result is the same either way.
    RunIndex* index = nullptr;
};

} // namespace merivand
