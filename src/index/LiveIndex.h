#pragma once

#include "index/TreeIndex.h"
#include "run/SearchRequest.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace merivand {

class TreeWatch;

// Keeps the index of the last tree searched with it fresh while the
// program runs: after each such search the front end hands the search's
// request here, and from then on a thread of its own watches that tree
// (index/TreeWatch.h) and, when something changed below it (a burst of
// changes let settle for kQuietMilliseconds), reads the changed files into
// the index (TreeIndex::refresh: a file is read again only when its status
// differs from what the index recorded), so that the next search finds
// them read already.  Once when it starts watching too: for what changed
// between the search and the watch.
//
// A watch that lost its tree (a limit of the host's, the directory moved
// or deleted) is given up after one last refresh; the next search starts
// another.  Whatever happens here, the searches' results are those
// without an index: the index trusts no file whose status changed.
class LiveIndex {
public:
    static constexpr int kQuietMilliseconds = 200;

    // `folder`, `maxBytes`: where the index files are and how many bytes
    // they may take (TreeIndex's).
    explicit LiveIndex(std::string folder = {}, std::uint64_t maxBytes = kDefaultIndexMaxBytes);
    // Ends the watch, and the refresh under way if one is (at its next
    // checkpoint, nothing of it written).
    ~LiveIndex();
    LiveIndex(const LiveIndex&) = delete;
    LiveIndex& operator=(const LiveIndex&) = delete;

    // The tree of `request` (a search just run with the index) watched and
    // kept fresh from now on, in place of the one before (a refresh of
    // that one under way ends).  The request's
    // borrowed parts (listed names, progress, index) are not kept.
    void keepFresh(const SearchRequest& request);

    // How many refreshes have ended since the start.
    std::size_t refreshes() const { return refreshes_.load(); }
    // Why the last watch was given up; empty while it holds its tree.
    std::string lostReason() const;

private:
    void run();
    bool waitForWake(int watchFd, int timeoutMs);
    bool startWatching();
    void refresh(bool forced);

    TreeIndex index_;
    mutable std::mutex mutex_;
    std::optional<SearchRequest> next_; // handed over, not yet watched
    bool stopped_ = false;
    std::atomic<bool> stopping_{false}; // stopped_, or a newer tree handed over
    std::string lost_;
    int wake_; // an eventfd: a request handed over, or the end
    // Used on the thread alone:
    SearchRequest request_;
    std::unique_ptr<TreeWatch> watch_;
    std::atomic<std::size_t> refreshes_{0};
    std::thread thread_;
};

} // namespace merivand
