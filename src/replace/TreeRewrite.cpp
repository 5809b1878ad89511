/*
 * Carries out a plan file by file and can put the old bytes back afterwards. For each file the old
 * content is read and stored in the undo store, then the edits are written, and the identity of
 * the new file is noted. The undo goes through that record, using the same open root, the stored
 * bytes and the noted identity. A file that fails does not stop the others; both runs look at the
 * stop flag between files.
 */
#include "replace/TreeRewrite.h"

#include "replace/FileBelow.h"
#include "replace/FileRestore.h"
#include "replace/LeftOvers.h"
#include "replace/UndoStore.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <set>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>

namespace merivand {

namespace {

// The bytes of the file `name` while it is the file `searched`.
RewriteOutcome readOld(int folder, const std::string& name, const FileIdentity& searched, std::string& bytes)
{
    // O_NONBLOCK matters because the name may have become a FIFO since planning, and opening one
    // for reading would otherwise wait for a writer.
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return RewriteOutcome::of(errno == ELOOP ? RewriteResult::Link : RewriteResult::Failed, errno);
    struct stat status;
    RewriteOutcome result = RewriteOutcome::of(RewriteResult::Written);
    // The identity is taken from the open descriptor, so the bytes read below come from the very
    // file that was compared.
    if (::fstat(fd, &status) != 0)
        result = RewriteOutcome::of(RewriteResult::Failed, errno);
    else if (!(FileIdentity::of(status) == searched))
        result = RewriteOutcome::of(RewriteResult::Changed);
    char block[65536];
    // Written serves as "no obstacle so far": a failed check skips the loop, a read error changes
    // the result, and the end of the file leaves it as it is.
    while (result.result == RewriteResult::Written) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            result = RewriteOutcome::of(RewriteResult::Failed, errno);
        if (got <= 0)
            break;
        bytes.append(block, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return result;
}

// The folders whose left-over temporaries are removed already, by their
// device and inode: once a folder, however many of its files are written.
class CleanedFolders {
public:
    void clean(int folder)
    {
        struct stat status;
        // The insert reports true only for a folder not seen before. The key is the device and
        // inode because each file opens its folder anew, so descriptor numbers say nothing about
        // which folder it is.
        if (::fstat(folder, &status) == 0 && cleaned_.insert({status.st_dev, status.st_ino}).second)
            removeLeftOvers(folder);
    }

private:
    std::set<std::pair<dev_t, ino_t>> cleaned_;
};

RewrittenFile rewriteOne(const std::shared_ptr<const OpenDirectory>& root, const PlannedFile& planned, std::size_t index,
    UndoStore& undo, CleanedFolders& cleaned)
{
    RewrittenFile done{planned.file, RewriteOutcome::of(RewriteResult::Failed, ENOENT), planned.replacements(), std::nullopt, index};
    const std::optional<FileBelow> below = fileBelow(root, planned.file);
    if (!below) {
        // Planning calls the same errors Link; here the path had already been opened once for the
        // plan, so a link or non-folder in it now means that it changed.
        done.outcome = RewriteOutcome::of(errno == ELOOP || errno == ENOTDIR ? RewriteResult::Changed : RewriteResult::Failed, errno);
        return done;
    }
    const int folder = below->folder->fd();
    std::string old;
    done.outcome = readOld(folder, below->name, planned.plan.identity, old);
    if (done.outcome.result != RewriteResult::Written)
        return done;
    // The order matters: once the file is rewritten, its old bytes can no longer be read under its
    // name.
    if (!undo.keep(index, old)) {
        done.outcome = RewriteOutcome::of(RewriteResult::Failed, errno);
        return done;
    }
    // Left-overs go before rewriteFile runs, and its own removal is switched off, so a folder with
    // 100 planned files is cleaned once and not 100 times.
    cleaned.clean(folder);
    RewriteOptions options;
    options.removesLeftOvers = false;
    done.outcome = rewriteFile(folder, below->name, planned.plan.identity, planned.plan.edits, options);
    struct stat status;
    // The status is read by name because the write puts a different file under it. Without an
    // identity here the undo passes the file over.
    if (done.outcome.result == RewriteResult::Written
        && ::fstatat(folder, below->name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0)
        done.after = FileIdentity::of(status);
    return done;
}

RewrittenFile undoOne(const std::shared_ptr<const OpenDirectory>& root, const RewrittenFile& written,
    const UndoStore& undo, CleanedFolders& cleaned)
{
    RewrittenFile done{written.file, RewriteOutcome::of(RewriteResult::Failed, ENOENT), written.replacements, std::nullopt,
        written.kept};
    const std::optional<FileBelow> below = fileBelow(root, written.file);
    if (!below) {
        done.outcome = RewriteOutcome::of(errno == ELOOP || errno == ENOTDIR ? RewriteResult::Changed : RewriteResult::Failed, errno);
        return done;
    }
    // When nothing can be read back, the file is not touched and the outcome stays the Failed set
    // at the top.
    const std::optional<std::string> old = undo.read(written.kept);
    if (!old)
        return done;
    cleaned.clean(below->folder->fd());
    // `after` is dereferenced unchecked: undoTree must pass only files that have it.
    done.outcome = restoreFile(below->folder->fd(), below->name, *written.after, *old);
    return done;
}

} // namespace

std::size_t TreeRewrite::written() const
{
    // Counts the files an undo would try, by the same test that undoTree uses.
    return static_cast<std::size_t>(std::count_if(files.begin(), files.end(), [](const RewrittenFile& f) {
        return f.after.has_value();
    }));
}

TreeRewrite rewriteTree(const std::shared_ptr<const OpenDirectory>& root, const std::vector<const PlannedFile*>& planned,
    UndoStore& undo, const std::atomic<bool>& stop, const TreeProgress& progress)
{
    TreeRewrite done{root, {}};
    CleanedFolders cleaned;
    // Indexes start at 0 again in each run, so older kept files must go first; from here on the
    // previous replace can no longer be undone.
    undo.clear();
    for (const PlannedFile* file : planned) {
        if (stop)
            break;
        if (progress)
            progress(done.files.size(), file->file);
        // The index is the file's place in done.files, failed files included. If the second of
        // three fails, the third is still kept as 2, and `kept` carries that number to the undo.
        done.files.push_back(rewriteOne(root, *file, done.files.size(), undo, cleaned));
    }
    return done;
}

std::vector<RewrittenFile> undoTree(const TreeRewrite& done, const UndoStore& undo, const std::atomic<bool>& stop,
    const TreeProgress& progress)
{
    std::vector<RewrittenFile> undone;
    CleanedFolders cleaned;
    for (const RewrittenFile& file : done.files) {
        if (stop)
            break;
        // Skipped files are left out of both the result and the progress count, so positions in
        // `undone` can differ from those in done.files.
        if (!file.after)
            continue;
        if (progress)
            progress(undone.size(), file.file);
        undone.push_back(undoOne(done.root, file, undo, cleaned));
    }
    return undone;
}

} // namespace merivand
