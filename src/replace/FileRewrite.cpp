/*
 * Turns line edits into the new bytes of one file and puts them in its place, with an optional
 * backup of the old bytes made first. rewriteFile opens the file once and works on that
 * descriptor: it checks it, reads it whole, builds the new text in memory and stops if that is
 * refused or equals the old. Backup and new bytes then both go through replaceByRename, which
 * writes a temporary, asks stillAsSearched and takes the final name. Between these helpers Written
 * also means that a check found nothing wrong.
 */
#include "replace/FileRewrite.h"

#include "replace/FileBytes.h"
#include "replace/LeftOvers.h"
#include "replace/NameExchange.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace merivand {

namespace {

// What is wrong with the open file `status` for a rewrite, or Written.
RewriteResult checkOpened(const struct stat& status, const FileIdentity& searched)
{
    // The first mismatch decides the answer, so a file with two hard links that has also changed
    // is reported as SeveralLinks.
    if (!S_ISREG(status.st_mode))
        return RewriteResult::NotRegular;
    if (status.st_nlink != 1)
        return RewriteResult::SeveralLinks;
    if (status.st_uid != ::geteuid())
        return RewriteResult::NotYours;
    if (!(FileIdentity::of(status) == searched))
        return RewriteResult::Changed;
    return RewriteResult::Written;
}

// Writes `bytes` to a new hidden temporary beside `name`, with the mode
// and owner of `like`, access time `accessed` (and the modification time
// of `like` with `keepMtime`: a backup), on disk; returns its name, or an empty
// one with errno set.
std::string writeTemporary(int directoryFd, const std::string& name, std::string_view bytes, const struct stat& like,
    const timespec& accessed, bool keepMtime)
{
    const std::string temporary = temporaryNameFor(name);
    // O_EXCL makes the open fail if the name exists already, so no other file is overwritten. Mode
    // 0600 holds until the contents are complete.
    const int fd = ::openat(directoryFd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return {};
    Descriptor file(fd);
    // Owner first: changing it clears the set-user-ID and set-group-ID bits.
    if (::fchown(fd, like.st_uid, like.st_gid) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), like.st_gid);
    // The first entry is the access time, the second the modification time: a backup keeps the old
    // one, new contents get the present time.
    const timespec times[2] = {accessed, keepMtime ? like.st_mtim : timespec{0, UTIME_NOW}};
    // Mode and times are set after the data, because writing can clear set-ID bits and moves the
    // modification time. The mask drops the file type: 0100644 becomes 0644. The fsync at the end
    // puts data and attributes on disk before the name is taken.
    const bool ok = writeAll(fd, bytes) && ::fchmod(fd, like.st_mode & 07777) == 0 && ::futimens(fd, times) == 0
        && ::fsync(fd) == 0;
    if (!ok) {
        // The caller reports errno, which unlinkat may overwrite.
        const int error = errno;
        ::unlinkat(directoryFd, temporary.c_str(), 0);
        errno = error;
        return {};
    }
    return temporary;
}

// Puts `bytes` in place of `name` by way of a temporary: a backup (`fd`
// -1), renamed over whatever has its name, or the file open as `fd`, its
// names exchanged (NameExchange.h).  `stillAsSearched` is asked just
// before.
template <typename Check>
RewriteOutcome replaceByRename(int directoryFd, const std::string& name, std::string_view bytes,
    const struct stat& like, const timespec& accessed, int fd, const FileIdentity& searched, Check stillAsSearched)
{
    // A negative `fd` marks a backup, and so also asks for the old modification time.
    const std::string temporary = writeTemporary(directoryFd, name, bytes, like, accessed, fd < 0);
    if (temporary.empty())
        return RewriteOutcome::of(RewriteResult::Failed, errno);
    // Asked after the temporary is written, since writing and syncing can take long enough for the
    // file to change.
    const RewriteResult check = stillAsSearched();
    if (check != RewriteResult::Written) {
        ::unlinkat(directoryFd, temporary.c_str(), 0);
        return RewriteOutcome::of(check);
    }
    if (fd >= 0) {
        // The exchange sets the ctime: all else must be as searched.
        return putInPlace(directoryFd, temporary, name, fd, [&](const struct stat& now) {
            // Only the copy gets the searched ctime; type, link count, owner, size, mtime and
            // inode are still compared as they are after the exchange.
            struct stat asSearched = now;
            asSearched.st_ctim = searched.ctime;
            return checkOpened(asSearched, searched) == RewriteResult::Written;
        });
    }
    // A rename replaces an earlier backup of the same name in one step, and the folder is synced
    // afterwards so that the new name reaches the disk.
    if (::renameat(directoryFd, temporary.c_str(), directoryFd, name.c_str()) != 0) {
        const int error = errno;
        ::unlinkat(directoryFd, temporary.c_str(), 0);
        return RewriteOutcome::of(RewriteResult::Failed, error);
    }
    ::fsync(directoryFd);
    return RewriteOutcome::of(RewriteResult::Written);
}

} // namespace

RewriteOutcome rewriteFile(int directoryFd, const std::string& name, const FileIdentity& searched,
    const std::vector<LineEdit>& edits, const RewriteOptions& options)
{
    if (edits.empty())
        return RewriteOutcome::of(RewriteResult::Untouched);
    if (options.removesLeftOvers)
        removeLeftOvers(directoryFd);
    struct stat named;
    if (::fstatat(directoryFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return RewriteOutcome::of(RewriteResult::Failed, errno);
    if (S_ISLNK(named.st_mode))
        return RewriteOutcome::of(RewriteResult::Link);
    // Without O_NONBLOCK, opening a FIFO would wait for a writer before checkOpened could turn it
    // down. ELOOP covers a link put there since the fstatat.
    const int fd = ::openat(directoryFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return RewriteOutcome::of(errno == ELOOP ? RewriteResult::Link : RewriteResult::Failed, errno);
    Descriptor file(fd);
    struct stat status;
    if (::fstat(fd, &status) != 0)
        return RewriteOutcome::of(RewriteResult::Failed, errno);
    // Checked before reading, so edits are not applied to text they were not planned for.
    if (const RewriteResult check = checkOpened(status, searched); check != RewriteResult::Written)
        return RewriteOutcome::of(check);
    std::string old;
    if (!readToEnd(fd, old))
        return RewriteOutcome::of(RewriteResult::Failed, errno);
    // `old` stays whole: it is compared with the result below and is what the backup holds.
    ReplacedText text = replacedText(old, edits, options.plainAs);
    if (text.refusal != TextRefusal::None) {
        RewriteOutcome refused = RewriteOutcome::of(RewriteResult::Refused);
        refused.refusal = text.refusal;
        return refused;
    }
    // Edits that put back the same text end here, so the file keeps its inode and modification
    // time and no backup is made.
    if (text.bytes == old)
        return RewriteOutcome::of(RewriteResult::Untouched);
    // Still the file searched, still under its name.
    const auto stillAsSearched = [&]() {
        struct stat now, underName;
        if (::fstat(fd, &now) != 0)
            return RewriteResult::Changed;
        if (const RewriteResult check = checkOpened(now, searched); check != RewriteResult::Written)
            return check;
        // The descriptor would still show the old file if another had taken its name, so the name
        // is looked up as well.
        if (::fstatat(directoryFd, name.c_str(), &underName, AT_SYMLINK_NOFOLLOW) != 0
            || underName.st_dev != now.st_dev || underName.st_ino != now.st_ino)
            return RewriteResult::Changed;
        return RewriteResult::Written;
    };
    // The backup comes first, and if it fails the file itself is not touched. The access time is
    // the one from the search, as reading here may have moved it.
    if (options.backupSuffix) {
        const RewriteOutcome backup = replaceByRename(directoryFd, name + *options.backupSuffix, old, status,
            searched.atime, -1, searched, stillAsSearched);
        if (backup.result != RewriteResult::Written)
            return backup;
    }
    return replaceByRename(directoryFd, name, text.bytes, status, searched.atime, fd, searched, stillAsSearched);
}

std::string outcomeText(const RewriteOutcome& outcome)
{
    // Each enumerator returns its own text; the empty string after the switch is for a value
    // outside the enumeration.
    switch (outcome.result) {
    case RewriteResult::Written:
        return "written";
    case RewriteResult::Untouched:
        return "unchanged";
    case RewriteResult::Link:
        return "not written: a symbolic link";
    case RewriteResult::SeveralLinks:
        return "not written: the file has several hard links";
    case RewriteResult::NotYours:
        return "not written: the file belongs to another user";
    case RewriteResult::NotRegular:
        return "not written: not a regular file";
    case RewriteResult::Changed:
        return "not written: the file changed since it was searched";
    case RewriteResult::Refused:
        return std::string("not written: ") + refusalText(outcome.refusal);
    case RewriteResult::Failed:
        return std::string("not written: ") + std::strerror(outcome.error);
    }
    return {};
}

} // namespace merivand
