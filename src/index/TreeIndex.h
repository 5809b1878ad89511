#pragma once

// The index of a searched tree ([Search] Index), for every front end.
//
// Use: make one TreeIndex (it may serve many runs, one at a time), put its
// address in SearchRequest::index, and call runSearch as always.  The run
// asks it, file by file, whether a file may hold a hit (verdictOn); a file
// it rules out is not opened, and a binary file known as such is passed
// over as its scan would pass it over.  The first run over a tree reads every file as
// without an index and the index learns their trigrams from the bytes read
// (record); once the run has completed, the index is written to its folder
// (index/IndexFolder.h).  Later runs rule out the files whose trigrams lack
// the search string's and read the rest, and every file that is new or
// changed: a file is trusted only while its device, inode, size,
// modification and change times (to the nanosecond) equal the recorded
// ones, and a file changed within kRacyNanoseconds of its read is not
// recorded at all, since a change in the same tick of the clock would leave
// its times as they were.  Each file so read replaces its record (only its
// own trigrams are read again); a file the completed run did not meet is
// dropped; the index file is then written anew when anything changed.
//
// The result with the index is always the result without it (the same
// hits in the same order, the same files passed over): see readingOf and
// queriesFor (index/IndexQuery.h) for which files it can rule out.
// Anything wrong with the index (a damaged file, a folder that is not the
// user's, a full disk) only makes the run read every file.
//
// One index file per tree and walk: the chosen directory's path, the mask,
// the subfolder rule and what is left out (exclude/LeaveOutRules.h), so
// that a file a walk did not meet is one that is gone.  The folder is held
// within `maxBytes`, the indexes used longest ago removed first.
//
// A watcher that learns of changes while the program runs calls refresh()
// with the request of the last search, on a thread of its own, so that the
// next search finds the changed files read already.

#include "index/LearntFiles.h"
#include "run/RunIndex.h"
#include "run/StopToken.h"
#include "scan/SearchRules.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace merivand {

class IndexFolder;
class IndexReader;
struct SearchRequest;

// [Search] IndexMaxSize's default: 2 GiB.
inline constexpr std::uint64_t kDefaultIndexMaxBytes = std::uint64_t{2} << 30;

class TreeIndex final : public RunIndex {
public:
    // A file whose status changed this little before its read ended is
    // not recorded (2 s on a file system that keeps whole seconds).
    static constexpr std::int64_t kRacyNanoseconds = 50'000'000;

    // `folder`: the host path of the index folder (empty:
    // defaultIndexFolder()).
    explicit TreeIndex(std::string folder = {}, std::uint64_t maxBytes = kDefaultIndexMaxBytes);
    ~TreeIndex() override;

    void start(const SearchRequest& request, std::string_view chosenPrefix) override;
    IndexVerdict verdictOn(std::string_view path, const struct stat& status) const override;
    FileRecording* record(std::string_view path, int fd) override;
    void finish(bool completed) noexcept override;

    // Reads the files of the tree `request` walks that changed since the
    // index learnt them (and new ones), and writes the index; no file is
    // searched.  Never raises.
    // A `stop` asked for ends it early, with nothing written.
    void refresh(const SearchRequest& request, const StopToken& stop = {}) noexcept;

    // What the last run did with the index.
    struct Counts {
        bool loaded = false;  // an index file was read
        bool written = false; // and written anew
        bool usable = false;  // the folder was the user's and could be opened
        std::size_t known = 0;     // files the index file had
        std::size_t ruledOut = 0;  // files not opened
        std::size_t learnt = 0;    // files read and recorded
    };
    Counts counts() const;

    // What tells the tree and walk of `request` from others, and the name
    // of its index file.
    static std::string keyOf(const SearchRequest& request);
    static std::string fileNameOf(const std::string& key);

    // Commits one file read whole (record's FileRecording).
    void learn(FileRecord record, const std::vector<Trigram>& sorted) { learnt_.add(std::move(record), sorted); }

private:
    void load();
    void findCandidates(const std::string& searchString);
    void write();
    void reset();
    const FileRecord* knownAt(std::string_view path, std::size_t& number) const;

    std::string folderPath_;
    std::uint64_t maxBytes_;
    std::unique_ptr<IndexFolder> folder_;
    int baseFd_ = -1;
    std::unique_ptr<IndexReader> base_;
    std::unordered_map<std::string_view, std::uint32_t> numbers_; // of base_'s files, by path
    mutable std::vector<char> kept_; // base_'s files met unchanged
    std::array<std::vector<char>, 3> candidates_; // of each Reading but Unindexed; empty: every file
    std::array<bool, 3> everything_{};
    SearchRules rules_{};
    std::string key_;
    std::string prefix_;
    bool refreshing_ = false;
    LearntFiles learnt_;
    mutable std::atomic<std::size_t> ruledOut_{0};
    Counts counts_;
};

} // namespace merivand
