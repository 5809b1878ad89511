#pragma once

#include "replace/FileIdentity.h"
#include "replace/LineEdit.h"
#include "replace/ReplacedText.h"
#include "scan/FileEncoding.h"

#include <optional>
#include <string>
#include <vector>

namespace merivand {

// How one file's replace ended.
enum class RewriteResult {
    Written,
    Untouched,   // no edit, or the edits change nothing: the file is not touched
    Link,        // the name is a symbolic link
    SeveralLinks,
    NotYours,    // the file belongs to another user
    NotRegular,
    Changed,     // the file is not as it was searched
    Refused,     // its new bytes could not be made (see `refusal`)
    Failed,      // a system call failed (see `error`)
};

struct RewriteOutcome {
    RewriteResult result = RewriteResult::Failed;
    TextRefusal refusal = TextRefusal::None;
    int error = 0; // errno, for Failed
    bool written() const { return result == RewriteResult::Written || result == RewriteResult::Untouched; }

    static RewriteOutcome of(RewriteResult result, int error = 0, TextRefusal refusal = TextRefusal::None)
    {
        return RewriteOutcome{result, refusal, error};
    }
};

struct RewriteOptions {
    // Keep the old bytes beside the file as NAME + suffix.
    std::optional<std::string> backupSuffix;
    // The encoding of a file of bytes below 0x80 alone (ReplacedText.h).
    FileEncoding plainAs = FileEncoding::Utf8;
    // Remove the folder's left-over temporaries first (LeftOvers.h); a run
    // over many files of one folder does it once for the folder instead.
    bool removesLeftOvers = true;
};

// Makes `edits` in the file `name` of the folder open as `directoryFd`,
// the file searched as `searched`.  Never reopens a path: everything is
// opened relative to `directoryFd`, without following links.  Refused (and
// left as it was): a link, a file of several hard links, another user's,
// one not regular, one changed since it was searched (checked on the open
// file when it is read, again just before its new bytes take its name,
// and once they have, on the file taken out: NameExchange.h), and what
// replacedText refuses.  The new bytes go to a hidden temporary beside the
// file (LeftOvers.h), made with O_EXCL, given the file's mode, owner (when
// the user may) and access time, written to disk, then put in the file's
// place by an exchange of names: a run killed at any moment leaves the
// file whole old or whole new.  A backup is written to a temporary the
// same way before the file is, and renamed over NAME + suffix.
RewriteOutcome rewriteFile(int directoryFd, const std::string& name, const FileIdentity& searched,
    const std::vector<LineEdit>& edits, const RewriteOptions& options);

// What an outcome says, in English, for messages.
std::string outcomeText(const RewriteOutcome& outcome);

} // namespace merivand
