/*
 * Decides for each file of a run whether it must be read, and learns the trigrams of those that
 * are. start() loads the old index and marks the files that may hold a hit, verdictOn() answers
 * from those marks, record() starts the learning of a file, and finish() merges old and new
 * records into a new index file. kept_ links these steps: verdictOn() marks the records still
 * valid, record() passes those over, and the merge is given the marks. refresh() sends a run
 * through the same steps without searching a file.
 */
#include "index/TreeIndex.h"

#include "index/IndexFile.h"
#include "index/IndexFolder.h"
#include "index/IndexMerge.h"
#include "index/IndexQuery.h"
#include "index/IndexRecording.h"
#include "run/RunSearch.h"

#include <algorithm>
#include <map>

#include <unistd.h>

namespace merivand {

namespace {

// The files holding every trigram of `trigrams`, marked in `into`.
void markHolding(const IndexReader& base, const std::vector<Trigram>& trigrams,
    std::map<Trigram, std::vector<std::uint32_t>>& fetched, std::vector<char>& into)
{
    // `trigrams` must not be empty, since the first list is taken unasked. The pointers into
    // `fetched` stay valid while it grows, because a map does not move its elements.
    std::vector<const std::vector<std::uint32_t>*> lists;
    for (const Trigram trigram : trigrams) {
        auto found = fetched.find(trigram);
        if (found == fetched.end())
            found = fetched.emplace(trigram, base.postings(trigram)).first;
        lists.push_back(&found->second);
    }
    // Starting from the shortest list keeps every intersection at most that long. Lists {5, 9} and
    // {2, 5, 9, 11} leave 5 and 9 to be marked.
    std::sort(lists.begin(), lists.end(), [](const auto* a, const auto* b) { return a->size() < b->size(); });
    std::vector<std::uint32_t> holding = *lists.front();
    for (std::size_t i = 1; i < lists.size() && !holding.empty(); ++i) {
        std::vector<std::uint32_t> both;
        std::set_intersection(
            holding.begin(), holding.end(), lists[i]->begin(), lists[i]->end(), std::back_inserter(both));
        holding.swap(both);
    }
    // Marks are only added, so that calls for several alternatives build their union in `into`.
    for (const std::uint32_t number : holding)
        into[number] = 1;
}

// A sink that takes nothing: a refresh searches no file.
class NoSink : public SearchSink {
public:
    void form(const SearchedFile&, const Hit&, FormedHits&) const override {}
    void deliver(const SearchedFile&, const FormedHits&) override {}
};

} // namespace

TreeIndex::TreeIndex(std::string folder, std::uint64_t maxBytes)
    : folderPath_(std::move(folder)), maxBytes_(maxBytes)
{
}

TreeIndex::~TreeIndex()
{
    reset();
}

void TreeIndex::reset()
{
    // The keys of numbers_ are views of paths in base_'s records, so they go before the reader
    // does. counts_ and refreshing_ are left alone: counts() is asked after the run, and start()
    // calls this in the middle of a refresh.
    numbers_.clear();
    base_.reset();
    if (baseFd_ >= 0)
        ::close(baseFd_);
    baseFd_ = -1;
    kept_.clear();
    learnt_.clear();
    folder_.reset();
    for (std::vector<char>& marks : candidates_)
        marks.clear();
    everything_ = {};
    ruledOut_ = 0;
}

void TreeIndex::start(const SearchRequest& request, std::string_view chosenPrefix)
{
    reset();
    counts_ = Counts{};
    rules_ = request.rules;
    prefix_ = chosenPrefix;
    key_ = keyOf(request);
    try {
        folder_ = std::make_unique<IndexFolder>(folderPath_.empty() ? defaultIndexFolder() : folderPath_);
        counts_.usable = true;
        load();
        // A refresh needs no candidates: verdictOn() answers it before it looks at them.
        if (base_ && !refreshing_)
            findCandidates(request.searchString);
    } catch (const CorruptIndex&) {
        // folder_ stays set, so this run still records what it reads and finish() can write a new
        // index in place of the damaged one.
        if (folder_)
            folder_->remove(fileNameOf(key_));
        numbers_.clear();
        base_.reset();
    } catch (...) {
        // No index for this run (the folder is not the user's, or cannot be made).
        reset();
        counts_.usable = false;
    }
}

void TreeIndex::load()
{
    const std::string name = fileNameOf(key_);
    // Without an index file base_ stays null: verdictOn() then has every file read, and record()
    // can learn them all.
    baseFd_ = folder_->openIndex(name);
    if (baseFd_ < 0)
        return;
    base_ = std::make_unique<IndexReader>(baseFd_);
    if (base_->key() != key_)
        throw CorruptIndex(); // another tree's, under the same name
    const std::vector<FileRecord>& files = base_->files();
    numbers_.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
        numbers_.emplace(files[i].path, static_cast<std::uint32_t>(i));
    // One mark for each known file, 0 until verdictOn() meets it unchanged.
    kept_.assign(files.size(), 0);
    counts_.loaded = true;
    counts_.known = files.size();
}

void TreeIndex::findCandidates(const std::string& searchString)
{
    const std::array<TrigramQuery, kReadings> queries = queriesFor(searchString, rules_);
    // Shared by all readings, so that a trigram's list is fetched once even when several queries
    // name it.
    std::map<Trigram, std::vector<std::uint32_t>> fetched;
    for (std::size_t reading = 0; reading < kReadings; ++reading) {
        everything_[reading] = queries[reading].everything;
        // The marks stay empty for such a reading, so verdictOn() must test everything_ before it
        // indexes them.
        if (everything_[reading])
            continue;
        std::vector<char>& marks = candidates_[reading];
        marks.assign(base_->files().size(), 0);
        // A file is a candidate when it holds all trigrams of at least one alternative.
        for (const std::vector<Trigram>& trigrams : queries[reading].anyOf)
            markHolding(*base_, trigrams, fetched, marks);
    }
}

const FileRecord* TreeIndex::knownAt(std::string_view path, std::size_t& number) const
{
    if (!base_ || !path.starts_with(prefix_))
        return nullptr;
    // The index keeps paths without the run's prefix: with the prefix "src/", the file "src/a.c"
    // is looked up as "a.c".
    const auto found = numbers_.find(path.substr(prefix_.size()));
    if (found == numbers_.end())
        return nullptr;
    number = found->second;
    return &base_->files()[number];
}

IndexVerdict TreeIndex::verdictOn(std::string_view path, const struct stat& status) const
{
    std::size_t number = 0;
    const FileRecord* record = knownAt(path, number);
    if (!record || !hasStatus(*record, status))
        return IndexVerdict::Read;
    // Marked even if the file must still be opened for the search: its record is current, so
    // record() need not learn it again and finish() does not take it for gone.
    kept_[number] = 1;
    const Reading reading = readingOf(*record, rules_);
    // In a refresh an unchanged file needs no opening, whatever its reading.
    if (refreshing_) {
        ++ruledOut_;
        return IndexVerdict::NoHit;
    }
    if (reading == Reading::Unindexed)
        return IndexVerdict::Read;
    ++ruledOut_;
    if (reading == Reading::Binary)
        return IndexVerdict::Binary;
    const auto at = static_cast<std::size_t>(reading);
    if (everything_[at] || candidates_[at][number]) {
        // Takes back the count made above, as this file is opened after all.
        --ruledOut_;
        return IndexVerdict::Read;
    }
    return IndexVerdict::NoHit;
}

FileRecording* TreeIndex::record(std::string_view path, int fd)
{
    if (!folder_ || !path.starts_with(prefix_))
        return nullptr;
    std::size_t number = 0;
    // Relies on verdictOn() having been asked about this file first, which sets the mark.
    if (knownAt(path, number) && kept_[number])
        return nullptr;
    return IndexRecording::begin(*this, path.substr(prefix_.size()), fd, rules_.detectEncoding);
}

void TreeIndex::finish(bool completed) noexcept
{
    try {
        // A 0 in kept_ is a file changed, gone or not reached. With {1, 1, 0} the index is written
        // anew even if nothing was learnt. A run that did not complete writes nothing, since files
        // it never reached would look gone.
        const bool changed = learnt_.size() > 0 || std::count(kept_.begin(), kept_.end(), 0) > 0;
        if (completed && folder_ && changed) {
            write();
            counts_.written = true;
        }
        if (folder_)
            folder_->keepWithin(maxBytes_);
    } catch (const CorruptIndex&) {
        // Found while its lists were read to be written anew: the next run
        // builds it again.
        folder_->remove(fileNameOf(key_));
    } catch (...) {
        // A full disk or a failed write: the index stays as it was.
    }
    // Taken before reset() clears both.
    counts_.ruledOut = ruledOut_;
    counts_.learnt = learnt_.size();
    reset();
}

void TreeIndex::write()
{
    // The old lists are still needed while the new file is written, so base_ must stay open until
    // replace() returns.
    folder_->replace(fileNameOf(key_),
        [&](int fd) { writeMergedIndex(fd, key_, base_.get(), kept_, learnt_.files()); });
}

void TreeIndex::refresh(const SearchRequest& request, const StopToken& stop) noexcept
{
    try {
        SearchRequest refreshing = request;
        refreshing.index = this;
        refreshing.progress = nullptr;
        refreshing.searchString = "\x01\x02\x03";
        refreshing.rules.regex = false;
        // Must be set before runSearch, which calls start() and verdictOn() on this index. It is
        // cleared below on every path, as the catch lets nothing past; left set, the next search
        // would find no hit in unchanged files.
        refreshing_ = true;
        NoSink sink;
        runSearch(refreshing, sink, stop);
    } catch (...) {
    }
    refreshing_ = false;
}

TreeIndex::Counts TreeIndex::counts() const
{
    return counts_;
}

} // namespace merivand
