#include "index/IndexMerge.h"

#include "index/PostingCodec.h"

#include <optional>

namespace merivand {

namespace {

constexpr unsigned kRangeBits = 18;
constexpr Trigram kRange = Trigram{1} << kRangeBits;
constexpr Trigram kTrigramEnd = Trigram{1} << 24;

// Where each learnt file's trigrams are read on from.
struct LearntCursor {
    std::size_t at = 0;
    Trigram trigram = 0;
    bool has = false;
    bool first = true;
};

struct RangeList {
    std::uint32_t count = 0;
    std::uint32_t last = UINT32_MAX;
    std::string bytes;
};

class Merge {
public:
    Merge(IndexWriter& writer, const IndexReader* base, const std::vector<std::uint32_t>& renumbered,
        std::vector<LearntFiles::File>& learnt, std::uint32_t firstLearnt)
        : writer_(writer), renumbered_(renumbered), learnt_(learnt), firstLearnt_(firstLearnt),
          cursors_(learnt.size()), lists_(kRange)
    {
        if (base)
            baseCursor_.emplace(*base);
        for (std::size_t i = 0; i < learnt.size(); ++i)
            step(i);
        takeBase();
    }

    void run()
    {
        for (Trigram start = 0; start < kTrigramEnd; start += kRange) {
            gather(start + kRange);
            write(start);
        }
    }

private:
    // Reads learnt file `i`'s next trigram.
    void step(std::size_t i)
    {
        LearntCursor& cursor = cursors_[i];
        const std::string& bytes = learnt_[i].trigrams;
        cursor.has = cursor.at < bytes.size();
        if (!cursor.has)
            return;
        const auto value = static_cast<Trigram>(readVarint(bytes, cursor.at).value_or(0));
        cursor.trigram = cursor.first ? value : cursor.trigram + value;
        cursor.first = false;
    }

    void gather(Trigram end)
    {
        for (std::size_t i = 0; i < cursors_.size(); ++i) {
            LearntCursor& cursor = cursors_[i];
            while (cursor.has && cursor.trigram < end) {
                RangeList& list = lists_[cursor.trigram & (kRange - 1)];
                appendPosting(list.bytes, list.last, firstLearnt_ + static_cast<std::uint32_t>(i));
                ++list.count;
                step(i);
            }
        }
    }

    void takeBase()
    {
        hasBase_ = baseCursor_ && baseCursor_->next(baseTrigram_, baseFiles_);
    }

    // The base's list of `trigram`, renumbered, into `out`; its last number in `last`.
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

    void write(Trigram start)
    {
        for (Trigram low = 0; low < kRange; ++low) {
            const Trigram trigram = start + low;
            RangeList& list = lists_[low];
            const bool inBase = hasBase_ && baseTrigram_ == trigram;
            if (list.count == 0 && !inBase)
                continue;
            std::string bytes;
            std::uint32_t last = UINT32_MAX;
            std::size_t count = 0;
            if (inBase)
                putBase(bytes, last, count);
            appendLearnt(bytes, last, list);
            count += list.count;
            writer_.addEncoded(trigram, count, bytes);
            list = RangeList{};
        }
    }

    // The learnt files' list after the base's: its first number again as a
    // step from the base's last.
    static void appendLearnt(std::string& bytes, std::uint32_t last, const RangeList& list)
    {
        if (list.count == 0)
            return;
        if (last == UINT32_MAX) {
            bytes.append(list.bytes);
            return;
        }
        std::size_t at = 0;
        const auto first = static_cast<std::uint32_t>(readVarint(list.bytes, at).value_or(0));
        appendPosting(bytes, last, first);
        bytes.append(list.bytes, at);
    }

    IndexWriter& writer_;
    const std::vector<std::uint32_t>& renumbered_;
    std::vector<LearntFiles::File>& learnt_;
    std::uint32_t firstLearnt_;
    std::vector<LearntCursor> cursors_;
    std::vector<RangeList> lists_;
    std::optional<IndexReader::Cursor> baseCursor_;
    bool hasBase_ = false;
    Trigram baseTrigram_ = 0;
    std::vector<std::uint32_t> baseFiles_;
};

} // namespace

void writeMergedIndex(int fd, std::string_view key, const IndexReader* base, const std::vector<char>& kept,
    std::vector<LearntFiles::File>& learnt)
{
    std::vector<FileRecord> records;
    std::vector<std::uint32_t> renumbered;
    if (base) {
        renumbered.assign(base->files().size(), UINT32_MAX);
        for (std::size_t i = 0; i < base->files().size(); ++i)
            if (kept[i]) {
                renumbered[i] = static_cast<std::uint32_t>(records.size());
                records.push_back(base->files()[i]);
            }
    }
    const auto firstLearnt = static_cast<std::uint32_t>(records.size());
    for (const LearntFiles::File& file : learnt)
        records.push_back(file.record);
    IndexWriter writer(fd, key, records);
    Merge(writer, base, renumbered, learnt, firstLearnt).run();
    writer.finish();
}

} // namespace merivand
