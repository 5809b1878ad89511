#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace merivand {

class OpenDirectory;

// Reads the directories of a tree into the host's cache on a few threads of
// its own while a walk lists them one after the other.  On a cold disk each
// directory the walk lists waits on the disk in turn, so a walk through a
// tree of large files names them more slowly than they are scanned; with
// the directories read ahead here, several at a time, it finds them in the
// cache.  Nothing of what it reads is kept or reported: it enters the
// directories the walk enters (no hidden ones, no links, none on another
// file system) and passes over any it cannot read.  It holds at most
// kMostWaiting directories to read; below those it reads nothing ahead.
// As the walk does, it opens each directory below the top relative to its
// parent's open directory without following a link.
class TreeWarmer {
public:
    static constexpr std::size_t kMostWaiting = 4096;

    // Starts reading the tree below `top` (program code-page bytes) on
    // `threads` threads.
    TreeWarmer(const std::string& top, unsigned threads);
    // The same below the top held open as `open`, which is never opened by
    // its path: each thread reads it through a description of its own.
    TreeWarmer(const std::string& top, std::shared_ptr<const OpenDirectory> open, unsigned threads);
    // Stops reading ahead and waits for the threads.
    ~TreeWarmer();
    TreeWarmer(const TreeWarmer&) = delete;
    TreeWarmer& operator=(const TreeWarmer&) = delete;

private:
    // Stops reading ahead and waits for the threads.
    void stop();
    void work();
    // A directory to read: its path, and its parent held open with its
    // name there (none for the top, held open as top_).
    struct Waiting {
        std::string path;
        std::shared_ptr<const OpenDirectory> parent;
        std::string name;
    };
    // Reads one directory and puts its subdirectories on `waiting_`.
    void read(const Waiting& directory);

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Waiting> waiting_; // the next to read last
    std::size_t reading_ = 0;          // directories being read
    bool stopped_ = false;
    dev_t device_ = 0;
    std::shared_ptr<const OpenDirectory> top_;
    std::vector<std::thread> threads_;
};

} // namespace merivand
