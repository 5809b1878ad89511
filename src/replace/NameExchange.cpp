/*
 * Puts a finished temporary in a file's place and can still undo it. putInPlace swaps the two
 * names, so that the old file lies under the temporary's name, where it is checked before it is
 * deleted. If the check fails, exchangeBack swaps the names again; where the system has no
 * exchange, renameOver does a plain rename.
 */
#include "replace/NameExchange.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace merivand {

namespace {

ExchangeSeam::Hook& installedHook()
{
    // A local static is constructed on first use, so it is ready even for a call during static
    // initialisation.
    static ExchangeSeam::Hook hook;
    return hook;
}

bool exchange(int directoryFd, const std::string& a, const std::string& b)
{
    // The exchange is atomic and needs both names to exist; a missing one gives ENOENT.
    return ::renameat2(directoryFd, a.c_str(), directoryFd, b.c_str(), RENAME_EXCHANGE) == 0;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Renames the temporary over the name: where names cannot be exchanged.
RewriteOutcome renameOver(int directoryFd, const std::string& temporary, const std::string& name)
{
    if (::renameat(directoryFd, temporary.c_str(), directoryFd, name.c_str()) != 0) {
        const int error = errno;
        ::unlinkat(directoryFd, temporary.c_str(), 0);
        return RewriteOutcome::of(RewriteResult::Failed, error);
    }
    ::fsync(directoryFd);
    return RewriteOutcome::of(RewriteResult::Written);
}

// After a check failed: the names back as they were, the new file gone
// (only when the temporary's name holds it still).
RewriteOutcome exchangeBack(int directoryFd, const std::string& temporary, const std::string& name,
    const struct stat& written)
{
    struct stat back {};
    // ENOENT leads to RENAME_NOREPLACE, which does not overwrite a file created under the name in
    // the meantime.
    if (exchange(directoryFd, temporary, name)) {
        if (::fstatat(directoryFd, temporary.c_str(), &back, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(back, written))
            ::unlinkat(directoryFd, temporary.c_str(), 0);
    } else if (errno == ENOENT) {
        // The name went meanwhile: what was taken out gets it back.
        ::renameat2(directoryFd, temporary.c_str(), directoryFd, name.c_str(), RENAME_NOREPLACE);
    }
    ::fsync(directoryFd);
    return RewriteOutcome::of(RewriteResult::Changed);
}

} // namespace

RewriteOutcome putInPlace(int directoryFd, const std::string& temporary, const std::string& name, int fd,
    const std::function<bool(const struct stat& now)>& unchanged)
{
    // Recorded before the exchange, while the temporary's name still leads to the new file;
    // exchangeBack recognises it by this.
    struct stat written {};
    if (::fstatat(directoryFd, temporary.c_str(), &written, AT_SYMLINK_NOFOLLOW) != 0)
        return RewriteOutcome::of(RewriteResult::Failed, errno);
    ExchangeSeam::reached(directoryFd, name);
    if (!exchange(directoryFd, temporary, name)) {
        const int error = errno;
        // These errors mean that the exchange is not supported here. `unchanged` is not asked on
        // this path, as a plain rename leaves the old file no name to be put back from.
        if (error == EINVAL || error == ENOSYS || error == ENOTSUP)
            return renameOver(directoryFd, temporary, name);
        ::unlinkat(directoryFd, temporary.c_str(), 0);
        return error == ENOENT ? RewriteOutcome::of(RewriteResult::Changed) : RewriteOutcome::of(RewriteResult::Failed, error);
    }
    struct stat out {}, now {};
    // The file taken out must be the one open as `fd`; another inode means that the name was given
    // to a different file before the exchange.
    if (::fstatat(directoryFd, temporary.c_str(), &out, AT_SYMLINK_NOFOLLOW) != 0 || ::fstat(fd, &now) != 0
        || !sameFile(out, now) || !unchanged(now))
        return exchangeBack(directoryFd, temporary, name, written);
    ::unlinkat(directoryFd, temporary.c_str(), 0);
    ::fsync(directoryFd);
    return RewriteOutcome::of(RewriteResult::Written);
}

void ExchangeSeam::install(Hook hook)
{
    installedHook() = std::move(hook);
}

void ExchangeSeam::reached(int directoryFd, const std::string& name)
{
    // An empty hook is skipped, so without an installed one this does nothing.
    if (const Hook& hook = installedHook())
        hook(directoryFd, name);
}

} // namespace merivand
