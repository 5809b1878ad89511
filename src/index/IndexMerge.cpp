#include "index/IndexMerge.h"

#include "index/PostingCodec.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <thread>

namespace merivand {

namespace {

constexpr unsigned kRangeBits = 18;
constexpr Trigram kRange = Trigram{1} << kRangeBits;
constexpr Trigram kChunk = Trigram{1} << kTrigramChunkBits;

// Where each learnt file's trigrams of the chunk are read on from.
struct LearntCursor {
    std::size_t at = 0;
    std::size_t end = 0;
    Trigram trigram = 0;
    bool has = false;
    bool first = true;
};

// One learnt file's number beside one of its trigrams of the range: the
// trigram's low bits above the number.
using Posting = std::uint64_t;

// Sorts the postings by their trigrams, stably (a radix sort of the low
// kRangeBits bits, nine at a time): each trigram's numbers stay in the
// growing order they were gathered in.
void sortByTrigram(std::vector<Posting>& postings, std::vector<Posting>& scratch)
{
    scratch.resize(postings.size());
    for (unsigned shift = 32; shift < 32 + kRangeBits; shift += 9) {
        std::size_t counts[513] = {};
        for (const Posting posting : postings)
            ++counts[((posting >> shift) & 511) + 1];
        for (std::size_t b = 1; b < 513; ++b)
            counts[b] += counts[b - 1];
        for (const Posting posting : postings)
            scratch[counts[(posting >> shift) & 511]++] = posting;
        postings.swap(scratch);
    }
}

// One list made, to be written in its turn.
struct MadeList {
    Trigram trigram;
    std::size_t count;
    std::string bytes;
};

// The posting lists of one chunk of trigrams: the base's (renumbered) with
// the learnt files' after them, a range of the chunk at a time.
class ChunkMerge {
public:
    ChunkMerge(std::size_t chunk, const IndexReader* base, const std::vector<std::uint32_t>& renumbered,
        const std::vector<LearntFiles::File>& learnt, std::uint32_t firstLearnt)
        : start_(static_cast<Trigram>(chunk) * kChunk), renumbered_(renumbered), learnt_(learnt),
          firstLearnt_(firstLearnt), cursors_(learnt.size())
    {
        if (base)
            baseCursor_.emplace(*base, start_);
        for (std::size_t i = 0; i < learnt.size(); ++i) {
            cursors_[i].at = learnt[i].starts[chunk];
            cursors_[i].end = learnt[i].starts[chunk + 1];
            step(i);
        }
        takeBase();
    }

    void run(std::vector<MadeList>& made)
    {
        for (Trigram start = start_; start < start_ + kChunk; start += kRange) {
            gather(start + kRange);
            write(start, made);
        }
    }

private:
    void step(std::size_t i)
    {
        LearntCursor& cursor = cursors_[i];
        cursor.has = cursor.at < cursor.end;
        if (!cursor.has)
            return;
        const auto value = static_cast<Trigram>(readVarint(learnt_[i].trigrams, cursor.at).value_or(0));
        cursor.trigram = cursor.first ? value : cursor.trigram + value;
        cursor.first = false;
    }

    void gather(Trigram end)
    {
        postings_.clear();
        for (std::size_t i = 0; i < cursors_.size(); ++i) {
            LearntCursor& cursor = cursors_[i];
            const Posting number = firstLearnt_ + static_cast<std::uint32_t>(i);
            while (cursor.has && cursor.trigram < end) {
                postings_.push_back(Posting{cursor.trigram & (kRange - 1)} << 32 | number);
                step(i);
            }
        }
        sortByTrigram(postings_, scratch_);
    }

    void takeBase() { hasBase_ = baseCursor_ && baseCursor_->next(baseTrigram_, baseFiles_); }

    // The base's list of the trigram, renumbered, into `out`.
    void putBase(std::string& out, std::uint32_t& last, std::size_t& count)
    {
        for (const std::uint32_t old : baseFiles_) {
            const std::uint32_t now = renumbered_[old];
            if (now != UINT32_MAX) {
                appendPosting(out, last, now);
                ++count;
            }
        }
        takeBase();
    }

    // The lists of the range from `start` in the order of their trigrams:
    // each the base's, then the learnt files'.
    void write(Trigram start, std::vector<MadeList>& made)
    {
        std::size_t next = 0; // of postings_
        while (true) {
            const Trigram learnt = next < postings_.size() ? start + static_cast<Trigram>(postings_[next] >> 32) : kNone;
            const Trigram based = hasBase_ && baseTrigram_ < start + kRange ? baseTrigram_ : kNone;
            const Trigram trigram = std::min(learnt, based);
            if (trigram == kNone)
                return;
            MadeList out{trigram, 0, {}};
            std::uint32_t last = UINT32_MAX;
            if (based == trigram)
                putBase(out.bytes, last, out.count);
            for (; next < postings_.size() && start + (postings_[next] >> 32) == trigram; ++next, ++out.count)
                appendPosting(out.bytes, last, static_cast<std::uint32_t>(postings_[next]));
            if (out.count > 0)
                made.push_back(std::move(out));
        }
    }

    static constexpr Trigram kNone = UINT32_MAX;

    Trigram start_;
    const std::vector<std::uint32_t>& renumbered_;
    const std::vector<LearntFiles::File>& learnt_;
    std::uint32_t firstLearnt_;
    std::vector<LearntCursor> cursors_;
    std::vector<Posting> postings_, scratch_; // of the range
    std::optional<IndexReader::Cursor> baseCursor_;
    bool hasBase_ = false;
    Trigram baseTrigram_ = 0;
    std::vector<std::uint32_t> baseFiles_;
};

// The records of the new index, and the new number of each base file
// (UINT32_MAX: dropped).
std::vector<FileRecord> recordsOf(const IndexReader* base, const std::vector<char>& kept,
    const std::vector<LearntFiles::File>& learnt, std::vector<std::uint32_t>& renumbered)
{
    std::vector<FileRecord> records;
    if (base) {
        renumbered.assign(base->files().size(), UINT32_MAX);
        for (std::size_t i = 0; i < base->files().size(); ++i)
            if (kept[i]) {
                renumbered[i] = static_cast<std::uint32_t>(records.size());
                records.push_back(base->files()[i]);
            }
    }
    for (const LearntFiles::File& file : learnt)
        records.push_back(file.record);
    return records;
}

} // namespace

void writeMergedIndex(int fd, std::string_view key, const IndexReader* base, const std::vector<char>& kept,
    std::vector<LearntFiles::File>& learnt)
{
    std::vector<std::uint32_t> renumbered;
    const std::vector<FileRecord> records = recordsOf(base, kept, learnt, renumbered);
    const auto firstLearnt = static_cast<std::uint32_t>(records.size() - learnt.size());
    std::vector<std::vector<MadeList>> made(kTrigramChunks);
    std::vector<std::exception_ptr> failed(kTrigramChunks);
    const auto merge = [&](std::size_t chunk) {
        try {
            ChunkMerge(chunk, base, renumbered, learnt, firstLearnt).run(made[chunk]);
        } catch (...) {
            failed[chunk] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    try {
        for (std::size_t chunk = 1; chunk < kTrigramChunks; ++chunk)
            threads.emplace_back(merge, chunk);
    } catch (const std::system_error&) {
        // Fewer threads than chunks: the calling thread makes the others.
    }
    merge(0);
    for (std::size_t chunk = threads.size() + 1; chunk < kTrigramChunks; ++chunk)
        merge(chunk);
    for (std::thread& thread : threads)
        thread.join();
    for (const std::exception_ptr& failure : failed)
        if (failure)
            std::rethrow_exception(failure);
    IndexWriter writer(fd, key, records);
    for (const std::vector<MadeList>& lists : made)
        for (const MadeList& list : lists)
            writer.addEncoded(list.trigram, list.count, list.bytes);
    writer.finish();
}

} // namespace merivand
