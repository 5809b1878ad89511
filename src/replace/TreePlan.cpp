/*
 * Works out, without writing to the files, what a replace would do to each listed file. Each path
 * is opened through its folders, the open file is checked for kind, owner, links and age, then
 * scanned for edits, and the edits are tried on its whole content. The first obstacle becomes that
 * file's verdict and the next file goes on. One scanner and one replacement serve the whole list.
 */
#include "replace/TreePlan.h"

#include "replace/FileBelow.h"
#include "replace/FileBytes.h"
#include "replace/MatchReplacement.h"
#include "replace/ReplacedText.h"
#include "scan/FileScanner.h"
#include "scan/PatternMatcher.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace merivand {

namespace {

bool readFromStart(int fd, std::string& bytes)
{
    // The scan has already moved the descriptor's offset, so the file must be rewound before it is
    // read whole.
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return false;
    return readToEnd(fd, bytes);
}

bool notBefore(const timespec& a, const timespec& b)
{
    // Equal times count as not before: 10 s 500 ns against 10 s 500 ns gives true, against 10 s
    // 501 ns false.
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec >= b.tv_nsec);
}

// What stands against writing the open file at all, or Written.  A file
// changed in the same tick as the search started counts as changed.
RewriteResult whatTheFileIs(const struct stat& status, const std::optional<timespec>& searchedAt)
{
    if (!S_ISREG(status.st_mode))
        return RewriteResult::NotRegular;
    // A file is replaced by giving its name to a new one, so a second hard link would go on
    // showing the old bytes.
    if (status.st_nlink != 1)
        return RewriteResult::SeveralLinks;
    if (status.st_uid != ::geteuid())
        return RewriteResult::NotYours;
    if (searchedAt && notBefore(status.st_ctim, *searchedAt))
        return RewriteResult::Changed;
    return RewriteResult::Written;
}

// Whether the new bytes can be made: the plan's edits tried on the whole
// file as it is now.
RewriteOutcome tryEdits(int fd, const FilePlan& plan)
{
    std::string old;
    if (!readFromStart(fd, old))
        return RewriteOutcome::of(RewriteResult::Failed, errno);
    const ReplacedText text = replacedText(old, plan.edits, FileEncoding::Utf8);
    if (text.refusal != TextRefusal::None)
        return RewriteOutcome::of(RewriteResult::Refused, 0, text.refusal);
    // Edits can leave the bytes as they were, for example when a word is replaced by itself; such
    // a file needs no writing.
    return RewriteOutcome::of(text.bytes == old ? RewriteResult::Untouched : RewriteResult::Written);
}

PlannedFile planOne(const std::shared_ptr<const OpenDirectory>& root, const std::string& file, FileScanner& scanner,
    const MatchReplacement& replacement, const std::optional<timespec>& searchedAt)
{
    PlannedFile planned{file, {}, RewriteOutcome::of(RewriteResult::Failed, ENOENT)};
    const std::optional<FileBelow> below = fileBelow(root, file);
    if (!below) {
        // ELOOP and ENOTDIR are what opening a folder without following links gives when a link
        // stands in the path.
        planned.verdict = RewriteOutcome::of(errno == ELOOP || errno == ENOTDIR ? RewriteResult::Link : RewriteResult::Failed, errno);
        return planned;
    }
    const int folder = below->folder->fd();
    struct stat named;
    // Looking at the name itself first lets a link be reported as one before anything is opened.
    if (::fstatat(folder, below->name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
        planned.verdict = RewriteOutcome::of(RewriteResult::Failed, errno);
        return planned;
    }
    if (S_ISLNK(named.st_mode)) {
        planned.verdict = RewriteOutcome::of(RewriteResult::Link);
        return planned;
    }
    // The name may be swapped after the look above, so O_NOFOLLOW still refuses a link, and
    // O_NONBLOCK keeps the open from waiting on a FIFO. From here on the checks and reads use this
    // descriptor, hence one and the same file.
    const Descriptor fd(::openat(folder, below->name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status;
    if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0) {
        planned.verdict = RewriteOutcome::of(errno == ELOOP ? RewriteResult::Link : RewriteResult::Failed, errno);
        return planned;
    }
    if (const RewriteResult kind = whatTheFileIs(status, searchedAt); kind != RewriteResult::Written) {
        planned.verdict = RewriteOutcome::of(kind);
        return planned;
    }
    // std::cref passes the replacement by reference instead of copying it; it lives in planTree
    // for the whole run.
    planned.plan = planFile(fd.get(), scanner, std::cref(replacement));
    // An error or a binary file is looked at before the edits, since an empty list would otherwise
    // pass for a file without hits.
    if (planned.plan.error != 0)
        planned.verdict = RewriteOutcome::of(RewriteResult::Failed, planned.plan.error);
    else if (planned.plan.binary)
        planned.verdict = RewriteOutcome::of(RewriteResult::Refused, 0, TextRefusal::Binary);
    else if (planned.plan.edits.empty())
        planned.verdict = RewriteOutcome::of(RewriteResult::Untouched);
    else
        planned.verdict = tryEdits(fd.get(), planned.plan);
    return planned;
}

} // namespace

timespec searchMoment()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now;
}

SearchRules replaceRules(const SearchRules& searched)
{
    // Starts from the default rules and carries over just the four options that decide what
    // matches; other settings of the search do not reach the replace.
    SearchRules rules;
    rules.anyLineEnd = true;
    rules.wholeLine = true;
    rules.wholeCharacters = true;
    rules.detectEncoding = true;
    rules.skipBinary = true;
    rules.encoding = Encoding::utf8();
    rules.regex = searched.regex;
    rules.wholeWord = searched.wholeWord;
    rules.foldWidth = searched.foldWidth;
    rules.foldKana = searched.foldKana;
    return rules;
}

std::vector<PlannedFile> planTree(const std::shared_ptr<const OpenDirectory>& root,
    const std::vector<std::string>& files, const TreeReplace& replace, const std::atomic<bool>& stop,
    const TreeProgress& progress)
{
    // The matcher built here is thrown away; its construction is what makes a bad pattern throw.
    const SearchRules rules = replaceRules(replace.rules);
    // An invalid pattern is reported before anything is read.
    if (rules.regex)
        PatternMatcher(replace.searchText, replace.caseSensitive, rules.wholeWord, FileEncoding::Utf8);
    const MatchReplacement replacement(replace.replacement, replace.searchText, !rules.regex, replace.caseSensitive,
        rules.wholeWord);
    FileScanner scanner(replace.searchText, replace.caseSensitive, rules, LineScanner::kDefaultBlockSize,
        HandOn::WholeLines);
    std::vector<PlannedFile> planned;
    for (const std::string& file : files) {
        if (stop)
            break;
        // The plans are added after this call, so the count passed is the number of files already
        // finished.
        if (progress)
            progress(planned.size(), file);
        planned.push_back(planOne(root, file, scanner, replacement, replace.searchedAt));
    }
    return planned;
}

} // namespace merivand
