/*
 * Puts a file's earlier bytes back by writing them to a temporary in the same folder and
 * exchanging the two names. One open descriptor stands for the file throughout: it is checked
 * before the temporary is written, again afterwards, and once more from putInPlace after the
 * exchange. When either of the first two checks gives anything but Written, the file is left alone
 * and a temporary already made is removed.
 */
#include "replace/FileRestore.h"

#include "replace/FileBytes.h"
#include "replace/LeftOvers.h"
#include "replace/NameExchange.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace merivand {

namespace {

// What is wrong with the file as it is now, or Written.
RewriteResult check(int directoryFd, const std::string& name, int fd, const FileIdentity& expected)
{
    struct stat status, named;
    if (::fstat(fd, &status) != 0)
        return RewriteResult::Changed;
    if (!S_ISREG(status.st_mode))
        return RewriteResult::NotRegular;
    if (status.st_nlink != 1)
        return RewriteResult::SeveralLinks;
    if (status.st_uid != ::geteuid())
        return RewriteResult::NotYours;
    if (!(FileIdentity::of(status) == expected))
        return RewriteResult::Changed;
    // The descriptor stays on the same file even when its name has been given to another, so
    // device and inode are compared with what the name holds now.
    if (::fstatat(directoryFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != status.st_dev
        || named.st_ino != status.st_ino)
        return RewriteResult::Changed;
    return RewriteResult::Written;
}

// The hidden temporary holding `bytes`, with the mode and owner of `like`,
// on disk; empty, errno set, when it could not be made.
std::string writeTemporary(int directoryFd, const std::string& name, std::string_view bytes, const struct stat& like)
{
    const std::string temporary = temporaryNameFor(name);
    // Mode 0600 keeps the contents from other users until fchmod sets the final mode.
    const int fd = ::openat(directoryFd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return {};
    // Owner first: changing it clears the set-user-ID and set-group-ID bits.
    if (::fchown(fd, like.st_uid, like.st_gid) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), like.st_gid);
    const timespec times[2] = {like.st_atim, timespec{0, UTIME_NOW}};
    // The order matters: writing can clear set-ID bits and sets the modification time, so mode and
    // times follow the data, and fsync comes last to cover them all.
    const bool ok = writeAll(fd, bytes) && ::fchmod(fd, like.st_mode & 07777) == 0 && ::futimens(fd, times) == 0
        && ::fsync(fd) == 0;
    // Both close and unlinkat may overwrite errno, which the caller reads when the name comes back
    // empty.
    const int error = errno;
    ::close(fd);
    if (!ok) {
        ::unlinkat(directoryFd, temporary.c_str(), 0);
        errno = error;
        return {};
    }
    return temporary;
}

} // namespace

RewriteOutcome restoreFile(int directoryFd, const std::string& name, const FileIdentity& expected,
    std::string_view bytes)
{
    struct stat named;
    // A name that is gone counts as a changed file, not as a failed call.
    if (::fstatat(directoryFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return RewriteOutcome::of(errno == ENOENT ? RewriteResult::Changed : RewriteResult::Failed, errno);
    if (S_ISLNK(named.st_mode))
        return RewriteOutcome::of(RewriteResult::Link);
    // O_NONBLOCK keeps the open from waiting on a FIFO. ELOOP means the name became a link after
    // the fstatat above.
    const int fd = ::openat(directoryFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return RewriteOutcome::of(errno == ELOOP ? RewriteResult::Link : RewriteResult::Failed, errno);
    struct stat status;
    RewriteResult now = ::fstat(fd, &status) == 0 ? check(directoryFd, name, fd, expected) : RewriteResult::Changed;
    std::string temporary;
    if (now == RewriteResult::Written) {
        temporary = writeTemporary(directoryFd, name, bytes, status);
        if (temporary.empty()) {
            const int error = errno;
            ::close(fd);
            return RewriteOutcome::of(RewriteResult::Failed, error);
        }
        // Still the file the replace left, still under its name.
        now = check(directoryFd, name, fd, expected);
    }
    if (now != RewriteResult::Written) {
        ::close(fd);
        if (!temporary.empty())
            ::unlinkat(directoryFd, temporary.c_str(), 0);
        return RewriteOutcome::of(now);
    }
    // Checked again once the names are exchanged, which sets the ctime.
    const RewriteOutcome placed = putInPlace(directoryFd, temporary, name, fd, [&](const struct stat& status) {
        // With the expected ctime put into the copy, the comparison still tests device, inode,
        // size and mtime.
        struct stat asExpected = status;
        asExpected.st_ctim = expected.ctime;
        return S_ISREG(status.st_mode) && status.st_nlink == 1 && status.st_uid == ::geteuid()
            && FileIdentity::of(asExpected) == expected;
    });
    ::close(fd);
    return placed;
}

} // namespace merivand
