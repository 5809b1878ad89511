/*
 * Writes and reads an index from trigrams to lists of file numbers. IndexWriter puts out the
 * magic, the key and the file records at once, then blocks of lists as trigrams are added;
 * finish() ends the file with a directory of the blocks and a trailer that leads to it.
 * IndexReader loads the key, the records and the directory when it is made, and reads a block when
 * a lookup or a walk comes to it. Data that fails a check raises CorruptIndex.
 */
#include "index/IndexFile.h"

#include "index/IndexBytes.h"
#include "index/PostingCodec.h"

#include <algorithm>

#include <sys/stat.h>

namespace merivand {

namespace {

// The length is given because the zero byte inside would otherwise end the text.
constexpr std::string_view kMagic{"MRVIDX\0\3", 8};
constexpr std::string_view kTrailerMagic{"MRVIDXEN", 8};
constexpr std::uint32_t kKeyTag = 0x4B455931;   // "KEY1"
constexpr std::uint32_t kFilesTag = 0x46494C31; // "FIL1"
constexpr std::uint32_t kBlocksTag = 0x424C4B31; // "BLK1"
// A block is written once it has reached this size, so its last entry may carry it beyond.
constexpr std::size_t kBlockBytes = 64 * 1024;
// The directory's offset (8 bytes), then the trailer's magic (8).
constexpr std::size_t kTrailerBytes = 16;

void putRecord(std::string& out, const FileRecord& record, std::string_view previous)
{
    // A path is stored as what it adds to the one before: after "src/a.c", "src/b.c" becomes 4
    // shared bytes, 3 further ones and "b.c".
    std::size_t shared = 0;
    while (shared < previous.size() && shared < record.path.size() && previous[shared] == record.path[shared])
        ++shared;
    appendVarint(out, shared);
    appendVarint(out, record.path.size() - shared);
    out.append(record.path, shared);
    for (const std::uint64_t number : {record.device, record.inode, record.size,
             static_cast<std::uint64_t>(record.modified), static_cast<std::uint64_t>(record.changed)})
        appendVarint(out, number);
    // The encoding lies above three flag bits, which takeRecord unpacks in the same way: encoding
    // 2 with only binary set gives 16 + 2 = 18.
    appendVarint(out, static_cast<std::uint64_t>(record.encoding) << 3 | (record.utf8Form ? 4 : 0)
            | (record.binary ? 2 : 0) | (record.partial ? 1 : 0));
}

// Turns a value that could not be decoded into CorruptIndex, so that callers can read field after
// field without tests of their own.
template <class Value>
Value need(std::optional<Value> value)
{
    if (!value)
        throw CorruptIndex();
    return *value;
}

FileRecord takeRecord(std::string_view bytes, std::size_t& at, std::string_view previous)
{
    FileRecord record;
    const std::uint64_t shared = need(readVarint(bytes, at));
    const std::uint64_t rest = need(readVarint(bytes, at));
    // Both lengths come from the file. The rest is compared with the bytes left, not added to
    // `at`, as that sum could overflow.
    if (shared > previous.size() || rest > bytes.size() - at)
        throw CorruptIndex();
    record.path.assign(previous.substr(0, shared));
    record.path.append(bytes.substr(at, rest));
    at += rest;
    record.device = need(readVarint(bytes, at));
    record.inode = need(readVarint(bytes, at));
    record.size = need(readVarint(bytes, at));
    record.modified = static_cast<std::int64_t>(need(readVarint(bytes, at)));
    record.changed = static_cast<std::int64_t>(need(readVarint(bytes, at)));
    const std::uint64_t kind = need(readVarint(bytes, at));
    // The bound takes Iso2022Jp as the highest encoding number; one added above it has to be
    // admitted here.
    if ((kind >> 3) > static_cast<std::uint64_t>(FileEncoding::Iso2022Jp))
        throw CorruptIndex();
    record.encoding = static_cast<FileEncoding>(kind >> 3);
    record.utf8Form = (kind & 4) != 0;
    record.binary = (kind & 2) != 0;
    record.partial = (kind & 1) != 0;
    return record;
}

} // namespace

IndexWriter::IndexWriter(int fd, std::string_view key, const std::vector<FileRecord>& files) : fd_(fd)
{
    std::string bytes(kMagic);
    std::string payload;
    appendVarint(payload, key.size());
    payload.append(key);
    appendSegment(bytes, kKeyTag, payload);
    payload.clear();
    appendVarint(payload, files.size());
    std::string_view previous;
    for (const FileRecord& record : files) {
        putRecord(payload, record, previous);
        previous = record.path;
    }
    appendSegment(bytes, kFilesTag, payload);
    put(bytes);
}

// Blocks and the directory are located by offset_, so output that went around this method would
// shift every offset recorded after it.
void IndexWriter::put(std::string_view bytes)
{
    writeAllBytes(fd_, bytes);
    offset_ += bytes.size();
}

void IndexWriter::add(Trigram trigram, const std::vector<std::uint32_t>& files)
{
    std::string list;
    std::uint32_t last = UINT32_MAX;
    for (const std::uint32_t number : files)
        appendPosting(list, last, number);
    addEncoded(trigram, files.size(), list);
}

// Trigrams have to come in ascending order: each is stored as its distance from the one before,
// and lookups stop at the first larger one. An empty list leaves no entry, which a lookup reports
// as no files.
void IndexWriter::addEncoded(Trigram trigram, std::size_t count, std::string_view list)
{
    if (count == 0)
        return;
    // The first entry of a block has distance 0 from blockFirst_, so that a block can be read
    // without the ones before it: 100, 103 and 110 are stored as 0, 3 and 7.
    if (blockEntries_ == 0) {
        blockFirst_ = trigram;
        last_ = trigram;
    }
    appendVarint(block_, trigram - last_);
    appendVarint(block_, count);
    appendVarint(block_, list.size());
    block_.append(list);
    last_ = trigram;
    ++blockEntries_;
    if (block_.size() >= kBlockBytes)
        flushBlock();
}

void IndexWriter::flushBlock()
{
    if (blockEntries_ == 0)
        return;
    std::string bytes;
    appendVarint(bytes, blockEntries_);
    bytes.append(block_);
    // The entry needs offset_ as it is before put() moves it on. Length and checksum cover the
    // entry count as well as the entries.
    blocks_.push_back({blockFirst_, offset_, static_cast<std::uint32_t>(bytes.size()), checksumOf(bytes)});
    put(bytes);
    block_.clear();
    blockEntries_ = 0;
}

// To be called after the last trigram: it writes the block still being filled, and a file without
// its directory and trailer is refused by the reader.
void IndexWriter::finish()
{
    flushBlock();
    // Taken after the flush, which may still move offset_.
    const std::uint64_t directory = offset_;
    std::string payload;
    appendVarint(payload, blocks_.size());
    for (const Block& block : blocks_) {
        appendVarint(payload, block.first);
        appendVarint(payload, block.offset);
        appendVarint(payload, block.length);
        appendVarint(payload, block.checksum);
    }
    std::string bytes;
    appendSegment(bytes, kBlocksTag, payload);
    appendFixed64(bytes, directory);
    bytes.append(kTrailerMagic);
    put(bytes);
}

IndexReader::IndexReader(int fd) : fd_(fd)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        throw CorruptIndex();
    const auto fileSize = static_cast<std::uint64_t>(status.st_size);
    // The size is tested first, so that the trailer's place, counted back from the end, cannot
    // fall before the start.
    if (fileSize < kMagic.size() + kTrailerBytes || readAt(fd, 0, kMagic.size()) != kMagic)
        throw CorruptIndex();
    std::uint64_t at = kMagic.size();
    const std::string keyBytes = readSegment(fd, at, kKeyTag, fileSize);
    std::size_t in = 0;
    const std::uint64_t keySize = need(readVarint(keyBytes, in));
    if (keySize != keyBytes.size() - in)
        throw CorruptIndex();
    key_ = keyBytes.substr(in);
    const std::string fileBytes = readSegment(fd, at, kFilesTag, fileSize);
    in = 0;
    const std::uint64_t count = need(readVarint(fileBytes, in));
    // A record takes more than one byte, so a larger count is false; it is refused before it can
    // reserve memory.
    if (count > fileBytes.size())
        throw CorruptIndex();
    files_.reserve(count);
    // Each path is rebuilt from the one before it, so records can only be read in order.
    // takeRecord copies the shared part before push_back touches files_.
    for (std::uint64_t i = 0; i < count; ++i)
        files_.push_back(takeRecord(fileBytes, in, i == 0 ? std::string_view() : files_.back().path));
    if (in != fileBytes.size())
        throw CorruptIndex();
    readDirectory(fileSize);
}

void IndexReader::readDirectory(std::uint64_t fileSize)
{
    const std::string trailer = readAt(fd_, fileSize - kTrailerBytes, kTrailerBytes);
    if (trailer.substr(8) != kTrailerMagic)
        throw CorruptIndex();
    std::uint64_t at = fixed64At(trailer, 0);
    const std::string bytes = readSegment(fd_, at, kBlocksTag, fileSize);
    // readSegment has moved `at` past the directory, which must end exactly where the trailer
    // begins; an offset that leads elsewhere is refused.
    if (at != fileSize - kTrailerBytes)
        throw CorruptIndex();
    std::size_t in = 0;
    const std::uint64_t count = need(readVarint(bytes, in));
    if (count > bytes.size())
        throw CorruptIndex();
    for (std::uint64_t i = 0; i < count; ++i) {
        Block block{};
        block.first = static_cast<Trigram>(need(readVarint(bytes, in)));
        block.offset = need(readVarint(bytes, in));
        block.length = static_cast<std::uint32_t>(need(readVarint(bytes, in)));
        block.checksum = static_cast<std::uint32_t>(need(readVarint(bytes, in)));
        // First trigrams must rise strictly, since the binary searches in postings() and Cursor
        // rely on it.
        if (block.offset > fileSize || block.length > fileSize - block.offset
            || (!blocks_.empty() && block.first <= blocks_.back().first))
            throw CorruptIndex();
        blocks_.push_back(block);
    }
    if (in != bytes.size())
        throw CorruptIndex();
}

// Reads from the file on every call and keeps nothing. Damage inside a block therefore shows when
// that block is used, not when the index is opened.
std::string IndexReader::readBlock(const Block& block) const
{
    std::string bytes = readAt(fd_, block.offset, block.length);
    if (checksumOf(bytes) != block.checksum)
        throw CorruptIndex();
    return bytes;
}

// Hands each entry of `block` to take(trigram, count, list) until it
// returns false.
template <class Take>
void IndexReader::walkBlock(const std::string& bytes, Trigram first, Take&& take) const
{
    std::size_t at = 0;
    const std::uint64_t entries = need(readVarint(bytes, at));
    std::uint64_t trigram = first;
    for (std::uint64_t i = 0; i < entries; ++i) {
        // Distances add up from the block's first trigram. The sum is held in 64 bits until the
        // range test, as a trigram has to stay below 1 << 24.
        trigram += need(readVarint(bytes, at));
        const std::uint64_t count = need(readVarint(bytes, at));
        const std::uint64_t size = need(readVarint(bytes, at));
        if (size > bytes.size() - at || count > size || trigram >= (1u << 24))
            throw CorruptIndex();
        if (!take(static_cast<Trigram>(trigram), count, std::string_view(bytes).substr(at, size)))
            return;
        at += size;
    }
    // Reached only when take() never stopped the walk; bytes left over then mean a damaged block.
    if (at != bytes.size())
        throw CorruptIndex();
}

std::vector<std::uint32_t> IndexReader::postings(Trigram trigram) const
{
    // Finds the first block that starts after the trigram; only the one before it can hold the
    // trigram. With blocks starting at 10, 50 and 90, trigram 60 leads to the block at 50, and
    // trigram 5 to none.
    auto after = std::upper_bound(
        blocks_.begin(), blocks_.end(), trigram, [](Trigram t, const Block& block) { return t < block.first; });
    if (after == blocks_.begin())
        return {};
    std::vector<std::uint32_t> found;
    const auto limit = static_cast<std::uint32_t>(files_.size());
    const Block& block = *(after - 1);
    walkBlock(readBlock(block), block.first, [&](Trigram t, std::uint64_t count, std::string_view list) {
        if (t < trigram)
            return true;
        if (t == trigram)
            found = need(decodePostings(list, count, limit));
        // Stops at the wanted trigram or at the first larger one; in the second case `found` stays
        // empty.
        return false;
    });
    return found;
}

void IndexReader::forEach(const std::function<void(Trigram, const std::vector<std::uint32_t>&)>& take) const
{
    const auto limit = static_cast<std::uint32_t>(files_.size());
    // One block at a time is held and one list decoded, in ascending order of trigrams.
    for (const Block& block : blocks_)
        walkBlock(readBlock(block), block.first, [&](Trigram t, std::uint64_t count, std::string_view list) {
            take(t, need(decodePostings(list, count, limit)));
            return true;
        });
}

IndexReader::Cursor::Cursor(const IndexReader& reader, Trigram from) : reader_(reader), from_(from)
{
    const auto& blocks = reader.blocks_;
    const auto after = std::upper_bound(
        blocks.begin(), blocks.end(), from, [](Trigram t, const Block& block) { return t < block.first; });
    // Begins with the last block that does not start after `from`, or with the first block if all
    // do. Nothing is read before next() is called.
    block_ = after == blocks.begin() ? 0 : static_cast<std::size_t>(after - blocks.begin() - 1);
}

bool IndexReader::Cursor::next(Trigram& trigram, std::vector<std::uint32_t>& files)
{
    // Passes over used entries and those below from_, which can occur only in the first block
    // read, and loads the next block when none are left.
    while (entry_ == entries_.size() || entries_[entry_].trigram < from_) {
        if (entry_ < entries_.size()) {
            ++entry_;
            continue;
        }
        if (block_ == reader_.blocks_.size())
            return false;
        // The entries' lists are views into bytes_, so they are dropped before bytes_ is replaced.
        entries_.clear();
        entry_ = 0;
        const Block& block = reader_.blocks_[block_++];
        bytes_ = reader_.readBlock(block);
        reader_.walkBlock(bytes_, block.first, [&](Trigram t, std::uint64_t count, std::string_view list) {
            entries_.push_back({t, static_cast<std::size_t>(count), list});
            return true;
        });
    }
    const Entry& entry = entries_[entry_++];
    trigram = entry.trigram;
    // A list is decoded only when its entry is handed out, so skipped entries cost no decoding.
    files = need(decodePostings(entry.list, entry.count, static_cast<std::uint32_t>(reader_.files_.size())));
    return true;
}

} // namespace merivand
