#pragma once

#include "index/TreeChanges.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_map>

namespace merivand {

class OpenDirectory;

// Keeps track, with the host's inotify, of which files below one directory
// changed, appeared, vanished or were renamed, so that a later search need
// not list again the folders where nothing happened.
//
// Every folder of the tree is watched as it is held open: opened relative
// to its parent without following a link and handed to the host through
// /proc/self/fd, never by its path, so a folder swapped for a link is never
// entered.  A folder that appears is watched, then listed once for what was
// made in it before its watch.  Whatever leaves the watch unsure makes the
// changes unknown and says why: the host's queue of events overflowed, the
// limit of watches was reached, a folder was swapped for a link, or the
// watched directory itself was moved or deleted.  The last three stay: a
// watch that lost its tree must be started again.  A folder that cannot be
// opened (no right to read it) is named as changed at every look until it
// can be watched.
//
// What no watch of a folder sees: a file with several links written through
// a name outside the tree, a write through a shared memory map, a change
// made by another machine on a network file system.  A caller that trusts
// a file from this watch alone should trust only files with one link on a
// local file system; the others it checks by their status as if unwatched.
//
// Events are read when the caller asks (processPending, or take, which
// reads what is queued first), or on a thread of its own (TreeWatchThread).
// Every member may be called from any thread.
class TreeWatch {
public:
    struct Options {
        // The most folders watched; beyond it the changes are unknown, as
        // when the host's own limit is reached.
        std::size_t maxWatches = SIZE_MAX;
    };

    // Starts watching the directory held open as `root` and every folder
    // below it.  Nothing below throws: what cannot be watched makes the
    // changes unknown.  nullptr when the host gives no inotify instance.
    static std::unique_ptr<TreeWatch> start(std::shared_ptr<const OpenDirectory> root, Options options);
    static std::unique_ptr<TreeWatch> start(std::shared_ptr<const OpenDirectory> root);
    ~TreeWatch();
    TreeWatch(const TreeWatch&) = delete;
    TreeWatch& operator=(const TreeWatch&) = delete;

    // What changed since the last take() (or the start), the events the host
    // has queued read first: a change finished before the call is in it.
    // Read the files it names after the call; a change made later is in the
    // next one.
    TreeChanges take();
    // Reads and applies the events the host has queued, waiting up to
    // `timeoutMs` for the first one (0: not at all, -1: for ever).
    void processPending(int timeoutMs);

    // The descriptor that becomes readable when events wait (for a poll).
    int descriptor() const { return inotify_; }
    // How many folders are watched now.
    std::size_t watchCount() const;
    // Why the watch lost its tree; empty while it holds it.
    std::string lostReason() const;

private:
    struct Folder {
        std::string path;
        dev_t device;
        ino_t inode;
    };

    TreeWatch(int inotify, std::shared_ptr<const OpenDirectory> root, Options options);
    void drain();
    void apply(int wd, std::uint32_t mask, std::string_view name);
    void applyToName(const Folder& folder, std::uint32_t mask, std::string_view name);
    void watchFolder(int fd, const std::string& path);
    void watchNewFolder(const Folder& parent, const std::string& name, const std::string& path);
    void listAndWatchBelow(int fd, const std::string& path);
    void forgetFolders(const std::string& path, bool itself);
    void checkNonFolderIn(const Folder& parent, const std::string& name, const std::string& path);
    void retryUnwatched();
    void changed(const std::string& path) { changes_.paths.insert(path); }
    void unknown(const std::string& reason);
    void lose(const std::string& reason);

    mutable std::mutex mutex_;
    const int inotify_;
    const std::shared_ptr<const OpenDirectory> root_;
    const Options options_;
    int rootWatch_ = -1;
    std::unordered_map<int, Folder> folders_;   // by watch descriptor
    std::map<std::string, int> watchOfPath_;     // the same, by path
    std::set<std::string> unwatched_;            // folders that could not be watched
    std::set<std::string> vanishedFolders_;      // folders that went, for a link in their place
    TreeChanges changes_;
    std::string lost_;
};

} // namespace merivand
