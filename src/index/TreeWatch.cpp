/*
 * Keeps an inotify watch on each folder it can open below a root and gathers the events into the
 * TreeChanges that take() hands out. watchFolder() and listAndWatchBelow() call each other down
 * the tree; drain() reads events, and apply() adds or drops watches as folders come and go.
 * folders_ (by watch number) and watchOfPath_ (by path) describe the same watches and must change
 * together. The steps that take() and processPending() call expect mutex_ to be held. A folder
 * that cannot be opened waits in unwatched_, while lose() gives up the whole tree.
 */
#include "index/TreeWatch.h"

#include "index/FolderChain.h"
#include "platform/OpenDirectory.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace merivand {

namespace {

// What a folder's watch reports: its entries made, deleted, written,
// changed in their status (chmod, touch, a time put back) or renamed, and
// the folder itself going.  Events of an entry deleted while open are not
// wanted: it is no longer in the tree.
constexpr std::uint32_t kWatchedEvents = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM
    | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;

// These two let eraseFolders() work on a set of paths and on a map keyed by path alike.
const std::string& keyOf(const std::string& path) { return path; }
const std::string& keyOf(const std::pair<const std::string, int>& entry) { return entry.first; }

// Erases the folders of `paths` below `path`, and `path` itself with
// `itself`, telling `onErase` of each first.
template <class Sorted, class OnErase>
void eraseFolders(Sorted& paths, const std::string& path, bool itself, OnErase&& onErase)
{
    if (auto exact = paths.find(path); itself && exact != paths.end()) {
        onErase(*exact);
        paths.erase(exact);
    }
    // The slash keeps out names that merely begin alike. For "a" in the order "a", "a-b", "a/b",
    // "a/c/d", "a0", the loop starts at "a/b" and stops at "a0".
    const std::string below = path + '/';
    auto it = paths.lower_bound(below);
    while (it != paths.end() && std::string_view(keyOf(*it)).starts_with(below)) {
        onErase(*it);
        it = paths.erase(it);
    }
}

} // namespace

std::unique_ptr<TreeWatch> TreeWatch::start(std::shared_ptr<const OpenDirectory> root)
{
    return start(std::move(root), Options{});
}

// Null only when inotify itself cannot be had. If the root cannot be watched, the object is still
// returned, with lostReason() telling why.
std::unique_ptr<TreeWatch> TreeWatch::start(std::shared_ptr<const OpenDirectory> root, Options options)
{
    const int inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify < 0)
        return nullptr;
    std::unique_ptr<TreeWatch> watch(new TreeWatch(inotify, std::move(root), options));
    std::lock_guard lock(watch->mutex_);
    const int rootFd = openSubfolder(watch->root_->fd(), ".");
    if (rootFd >= 0) {
        watch->watchFolder(rootFd, std::string());
        ::close(rootFd);
    }
    // watchFolder() returns nothing; an entry for the empty path is the sign that the root's watch
    // was made.
    if (const auto found = watch->watchOfPath_.find(std::string()); found != watch->watchOfPath_.end())
        watch->rootWatch_ = found->second;
    else
        watch->lose("the directory cannot be watched");
    return watch;
}

TreeWatch::TreeWatch(int inotify, std::shared_ptr<const OpenDirectory> root, Options options)
    : inotify_(inotify), root_(std::move(root)), options_(options)
{
}

TreeWatch::~TreeWatch()
{
    ::close(inotify_);
}

// The order matters: waiting events are applied first, and the retries come before changes_ is
// handed out, because they name paths in it too.
TreeChanges TreeWatch::take()
{
    std::lock_guard lock(mutex_);
    drain();
    // A directory deleted while held open reports no deletion of itself:
    // the host tells that when the last holder lets it go.
    struct stat status;
    if (::fstat(root_->fd(), &status) != 0 || status.st_nlink == 0)
        lose("the directory was moved or deleted");
    retryUnwatched();
    TreeChanges taken = std::move(changes_);
    changes_ = TreeChanges{};
    // changes_ starts afresh after each call but lost_ stays, so every later call reports
    // everything unknown as well.
    if (!lost_.empty()) {
        taken.everythingUnknown = true;
        taken.reason = lost_;
    }
    // Copied, not moved: a folder without a watch may change unseen, so each call names it until a
    // watch is made.
    taken.paths.insert(unwatched_.begin(), unwatched_.end());
    return taken;
}

void TreeWatch::processPending(int timeoutMs)
{
    // The wait is done without the lock, so that other threads can use the watch meanwhile. A
    // negative time waits until an event comes.
    if (timeoutMs != 0) {
        pollfd waiting{inotify_, POLLIN, 0};
        while (::poll(&waiting, 1, timeoutMs) < 0 && errno == EINTR) {
        }
    }
    std::lock_guard lock(mutex_);
    drain();
}

std::size_t TreeWatch::watchCount() const
{
    std::lock_guard lock(mutex_);
    return folders_.size();
}

std::string TreeWatch::lostReason() const
{
    std::lock_guard lock(mutex_);
    return lost_;
}

void TreeWatch::drain()
{
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(inotify_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // The descriptor does not block: an empty queue ends the loop with an error from read, not
        // with a wait.
        if (got <= 0)
            return;
        for (const char* at = buffer; at < buffer + got;) {
            inotify_event event;
            __builtin_memcpy(&event, at, sizeof event);
            const char* name = at + sizeof event;
            // `len` counts the null bytes that pad the name, so the name is read up to its first
            // null. With "a.txt" padded to 16 bytes the next event begins 32 bytes on.
            apply(event.wd, event.mask, event.len ? std::string_view(name) : std::string_view());
            at += sizeof event + event.len;
        }
    }
}

void TreeWatch::apply(int wd, std::uint32_t mask, std::string_view name)
{
    // Tested before the lookup, as this event belongs to no watch and carries the number -1.
    if (mask & IN_Q_OVERFLOW) {
        unknown("the host dropped changes (its queue of events overflowed)");
        return;
    }
    const auto found = folders_.find(wd);
    if (found == folders_.end())
        return; // a watch given up already: its folder is named changed
    // A copy, because forgetFolders() below erases the entry this came from while the path is
    // still in use.
    const Folder folder = found->second;
    if (wd == rootWatch_ && (mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED))) {
        lose("the directory was moved or deleted");
        return;
    }
    if (mask & IN_IGNORED) { // the folder went without its parent saying so
        forgetFolders(folder.path, true);
        changed(folder.path);
        return;
    }
    if (mask & IN_UNMOUNT) {
        changed(folder.path);
        return;
    }
    // An event without a name is about the folder itself; for one below the root, the parent's
    // watch reports its going by name.
    if (!name.empty())
        applyToName(folder, mask, name);
}

// The name is noted as changed whatever happened to it; the rest keeps the watches in step. A
// folder renamed from "a" to "b" within the tree loses its watches at the first event and gets new
// ones under "b" at the second.
void TreeWatch::applyToName(const Folder& folder, std::uint32_t mask, std::string_view name)
{
    const std::string path = joinRelative(folder.path, name);
    changed(path);
    if (mask & IN_ISDIR) {
        if (mask & (IN_DELETE | IN_MOVED_FROM)) {
            forgetFolders(path, true);
            // Remembered for checkNonFolderIn(), which must know that this path once was a folder.
            vanishedFolders_.insert(path);
        } else if (mask & (IN_CREATE | IN_MOVED_TO)) {
            watchNewFolder(folder, std::string(name), path);
        }
    } else if (mask & (IN_CREATE | IN_MOVED_TO)) {
        checkNonFolderIn(folder, std::string(name), path);
    }
}

void TreeWatch::watchNewFolder(const Folder& parent, const std::string& name, const std::string& path)
{
    const int parentFd = openFolderBelow(root_->fd(), parent.path);
    if (parentFd < 0)
        return; // gone since: the events of its going follow
    // Events are read some time after they happened, so the path may lead elsewhere by now. Device
    // and inode tell whether it is still the folder the event came from.
    struct stat status;
    if (::fstat(parentFd, &status) != 0 || status.st_dev != parent.device || status.st_ino != parent.inode) {
        // Another folder holds the parent's path by now: the events that
        // moved it follow, and watch the folder where it went.
        ::close(parentFd);
        return;
    }
    const int fd = openSubfolder(parentFd, name.c_str());
    // Saved before close, which may overwrite errno.
    const int why = errno;
    ::close(parentFd);
    // An entry that is gone, or is no folder, needs no watch. Other failures, such as a missing
    // permission, may pass, so take() tries those again.
    if (fd >= 0) {
        watchFolder(fd, path);
        ::close(fd);
    } else if (why != ENOENT && why != ENOTDIR && why != ELOOP) {
        unwatched_.insert(path);
    }
}

// Leaves `fd` open for the caller to close. Success shows only in folders_ and watchOfPath_;
// failure ends in lose() or in unwatched_.
void TreeWatch::watchFolder(int fd, const std::string& path)
{
    // With a maximum of 2, the third folder gives up the tree.
    if (folders_.size() >= options_.maxWatches) {
        lose("more folders than the " + std::to_string(options_.maxWatches) + " to watch");
        return;
    }
    struct stat status;
    // inotify takes paths only. This one leads to the very folder that is open, even if its name
    // has passed to another since.
    const std::string handle = "/proc/self/fd/" + std::to_string(fd);
    const int wd = ::fstat(fd, &status) == 0 ? ::inotify_add_watch(inotify_, handle.c_str(), kWatchedEvents) : -1;
    if (wd < 0) {
        if (errno == ENOSPC || errno == ENOMEM)
            lose("the host's limit of watched folders was reached (fs.inotify.max_user_watches)");
        else if (errno == ENOENT)
            lose("folders cannot be watched without /proc");
        else
            unwatched_.insert(path);
        return;
    }
    // inotify gives the same number again for a folder it already watches, which is how a move
    // shows here.
    if (const auto known = folders_.find(wd); known != folders_.end() && known->second.path != path) {
        // The same folder under a new name, its move not seen: the watches
        // below its old name are given up and made again below the new.
        const std::string old = known->second.path;
        // Taken out by hand first: the watch itself lives on under the new path, and
        // forgetFolders() would remove it from inotify.
        watchOfPath_.erase(old);
        forgetFolders(old, false);
        changed(old);
    }
    folders_[wd] = Folder{path, status.st_dev, status.st_ino};
    watchOfPath_[path] = wd;
    unwatched_.erase(path);
    // Listed only once the watch stands: a subfolder made in between is then found by the listing,
    // by an event or by both. The other way round it could be missed.
    listAndWatchBelow(fd, path);
}

void TreeWatch::listAndWatchBelow(int fd, const std::string& path)
{
    // A descriptor of its own, because closedir closes the one it lists through, while `fd` is
    // still needed to open the subfolders.
    const int listFd = openSubfolder(fd, ".");
    DIR* const listing = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!listing) {
        if (listFd >= 0)
            ::close(listFd);
        unwatched_.insert(path);
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name(entry->d_name);
        // Some file systems do not tell the type. Such entries are tried as folders, and the
        // failure to open a plain file is passed over below.
        if (name == "." || name == ".." || (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN))
            continue;
        const std::string below = joinRelative(path, name);
        const int child = openSubfolder(fd, entry->d_name);
        if (child >= 0) {
            watchFolder(child, below);
            ::close(child);
        } else if (errno != ENOENT && errno != ENOTDIR && errno != ELOOP) {
            unwatched_.insert(below);
        }
        // Once the tree is lost, further watches would serve nothing; this ends the listing at
        // every level of the recursion.
        if (!lost_.empty())
            break;
    }
    ::closedir(listing);
}

void TreeWatch::forgetFolders(const std::string& path, bool itself)
{
    // Removing a watch makes inotify queue one more event for it. apply() no longer finds its
    // number then and ignores it.
    eraseFolders(watchOfPath_, path, itself, [this](const std::pair<const std::string, int>& entry) {
        ::inotify_rm_watch(inotify_, entry.second);
        folders_.erase(entry.second);
    });
    eraseFolders(unwatched_, path, itself, [](const std::string&) {});
}

void TreeWatch::checkNonFolderIn(const Folder& parent, const std::string& name, const std::string& path)
{
    // Only a path that was a folder matters here; for other new files the change already noted is
    // enough.
    if (!vanishedFolders_.contains(path) && !watchOfPath_.contains(path))
        return;
    const int parentFd = openFolderBelow(root_->fd(), parent.path);
    struct stat status;
    // Looks at the entry itself, not at what a link leads to.
    const bool link = parentFd >= 0 && ::fstatat(parentFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISLNK(status.st_mode);
    if (parentFd >= 0)
        ::close(parentFd);
    if (link)
        lose("the folder " + path + " was swapped for a link");
}

void TreeWatch::retryUnwatched()
{
    // Emptied first, because watchFolder() and the branch below put paths back into unwatched_
    // during the loop.
    const std::set<std::string> waiting = std::move(unwatched_);
    unwatched_.clear();
    for (const std::string& path : waiting) {
        // The paths not yet tried can be dropped: a lost tree is reported as unknown in whole.
        if (!lost_.empty())
            return;
        const int fd = openFolderBelow(root_->fd(), path);
        if (fd < 0) {
            if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP)
                changed(path); // gone, or no folder now: named once more
            else
                unwatched_.insert(path);
            continue;
        }
        watchFolder(fd, path);
        ::close(fd);
        // Named even though it is watched now: what changed inside before the watch stood was not
        // seen.
        changed(path);
    }
}

void TreeWatch::unknown(const std::string& reason)
{
    // The first reason is kept until take() hands the changes out.
    if (!changes_.everythingUnknown)
        changes_.reason = reason;
    changes_.everythingUnknown = true;
}

// Unlike unknown(), whose mark goes with the next take(), this lasts: nothing here clears lost_,
// and its first reason stays.
void TreeWatch::lose(const std::string& reason)
{
    if (lost_.empty())
        lost_ = reason;
    unknown(reason);
}

} // namespace merivand
