#pragma once

#include "index/FileRecord.h"
#include "index/Trigrams.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace merivand {

// One index file: the tree it is of (its key), the records of its files
// (numbered in order from 0), and for each trigram met the sorted numbers
// of the files that hold it.
//
// On disk (little-endian): a magic and version, the key segment and the
// files segment, then the posting blocks (each a run of trigrams in
// order, about 64 KiB), then the directory of the blocks (each one's first
// trigram, place, length and checksum) and a trailer that says where the
// directory lies.  Each segment and each block carries the CRC-32 of its
// bytes; a search reads the key, the files and the directory, and of the
// blocks only those of its trigrams, each checked as it is read.  Numbers
// are varints, posting lists their differences (index/PostingCodec.h).

// An index file that is damaged, cut short or of another version.
class CorruptIndex : public std::runtime_error {
public:
    CorruptIndex() : std::runtime_error("corrupt index") {}
};

// Writes an index file to `fd`: the header and the files first, then the
// trigrams in increasing order, then finish().  A write that fails raises
// EInOutError.
class IndexWriter {
public:
    IndexWriter(int fd, std::string_view key, const std::vector<FileRecord>& files);
    // The files holding `trigram`, growing numbers; trigrams in increasing order.
    void add(Trigram trigram, const std::vector<std::uint32_t>& files);
    // The same with the list already encoded (index/PostingCodec.h).
    void addEncoded(Trigram trigram, std::size_t count, std::string_view list);
    void finish();
    std::uint64_t bytesWritten() const { return offset_; }

private:
    struct Block {
        Trigram first;
        std::uint64_t offset;
        std::uint32_t length;
        std::uint32_t checksum;
    };
    void put(std::string_view bytes);
    void flushBlock();

    int fd_;
    std::uint64_t offset_ = 0;
    std::string block_;
    std::size_t blockEntries_ = 0;
    Trigram blockFirst_ = 0;
    Trigram last_ = 0;
    std::vector<Block> blocks_;
};

// Reads an index file through `fd` (not owned); every fault raises
// CorruptIndex.
class IndexReader {
public:
    explicit IndexReader(int fd);

    const std::string& key() const { return key_; }
    const std::vector<FileRecord>& files() const { return files_; }
    // The files holding `trigram` (none: an empty list).
    std::vector<std::uint32_t> postings(Trigram trigram) const;
    // Every trigram's list in increasing order of trigrams.
    void forEach(const std::function<void(Trigram, const std::vector<std::uint32_t>&)>& take) const;

    // The lists one after the other, in increasing order of trigrams.
    class Cursor {
    public:
        // From the first list of a trigram at least `from`.
        Cursor(const IndexReader& reader, Trigram from = 0);
        // The next trigram and its files; false after the last.
        bool next(Trigram& trigram, std::vector<std::uint32_t>& files);

    private:
        struct Entry {
            Trigram trigram;
            std::size_t count;
            std::string_view list;
        };
        const IndexReader& reader_;
        std::size_t block_ = 0;
        std::string bytes_;
        std::vector<Entry> entries_;
        std::size_t entry_ = 0;
        Trigram from_ = 0;
    };

private:
    struct Block {
        Trigram first;
        std::uint64_t offset;
        std::uint32_t length;
        std::uint32_t checksum;
    };
    std::string readBlock(const Block& block) const;
    void readDirectory(std::uint64_t fileSize);
    template <class Take>
    void walkBlock(const std::string& bytes, Trigram first, Take&& take) const;

    int fd_;
    std::string key_;
    std::vector<FileRecord> files_;
    std::vector<Block> blocks_;
};

} // namespace merivand
