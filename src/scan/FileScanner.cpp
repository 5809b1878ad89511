#include "scan/FileScanner.h"

#include <algorithm>
#include <cstring>

namespace merivand {

namespace {

// The encodings whose bytes are searched as they are; the others are read
// through a conversion to UTF-8.
bool isSearchedInItsBytes(FileEncoding encoding)
{
    return encoding == FileEncoding::AsIs || encoding == FileEncoding::Utf8 || encoding == FileEncoding::ShiftJis;
}

std::size_t streamSlot(FileEncoding encoding)
{
    return encoding == FileEncoding::EucJp ? 0 : encoding == FileEncoding::Utf16Le ? 1 : 2;
}

} // namespace

// The scanner of one search string: the program's own rules keep the
// scanner made for them, any other rule takes the rule scanner.  No
// scanner at all when the string has no form in the encoding searched.
class FileScanner::Scanner {
public:
    Scanner(std::optional<std::string> searchString, bool caseSensitive, const ScanRules& rules, std::size_t blockSize)
    {
        if (!searchString)
            return;
        if (rules.areTheProgramsOwn())
            own_.emplace(*searchString, caseSensitive, blockSize);
        else
            byRules_.emplace(*searchString, caseSensitive, rules, blockSize);
    }

    void scan(const ReadBlock& read, const OnHit& onHit)
    {
        if (own_)
            own_->scan(read, onHit);
        else if (byRules_)
            byRules_->scan(read, onHit);
    }

private:
    std::optional<LineScanner> own_;
    std::optional<RuleScanner> byRules_;
};

FileScanner::FileScanner(std::string_view searchString, bool caseSensitive, const ScanRules& rules,
    EncodingRules encodingRules, std::size_t blockSize)
    : searchString_(searchString), caseSensitive_(caseSensitive), rules_(rules), encodingRules_(encodingRules),
      blockSize_(blockSize),
      own_(std::make_unique<Scanner>(std::string(searchString), caseSensitive, rules, blockSize))
{
}

FileScanner::~FileScanner() = default;

// The scanner for bytes in `searched`: UTF-8 or Shift JIS (the program's
// own code page for anything else).
FileScanner::Scanner& FileScanner::scannerFor(FileEncoding searched)
{
    if (searched == FileEncoding::AsIs || searched == programEncoding())
        return *own_;
    if (!other_) {
        ScanRules rules = rules_;
        rules.utf8 = searched == FileEncoding::Utf8;
        other_ = std::make_unique<Scanner>(
            EncodingConverter(programEncoding(), searched).convertExactly(searchString_), caseSensitive_, rules, blockSize_);
        toProgram_.emplace(searched, programEncoding());
    }
    return *other_;
}

void FileScanner::scanIn(FileEncoding searched, const ReadBlock& read, const OnHit& onHit)
{
    Scanner& scanner = scannerFor(searched);
    if (&scanner == own_.get()) {
        scanner.scan(read, onHit);
        return;
    }
    scanner.scan(read, [&](std::string_view line, std::int64_t lineNumber) {
        onHit(toProgram_->convert(line, "?"), lineNumber);
    });
}

FileScanner::Outcome FileScanner::scan(const ReadBlock& read, const OnHit& onHit)
{
    lastEncoding_ = FileEncoding::AsIs;
    if (!encodingRules_.detectEncoding && !encodingRules_.skipBinary) {
        own_->scan(read, onHit);
        return Outcome::Scanned;
    }
    start_.resize(kDetectionBytes);
    const std::size_t got = LineScanner::readBlock(read, start_.data(), start_.size());
    const std::string_view start(start_.data(), got);
    const bool wholeFile = got < start_.size();
    if (encodingRules_.skipBinary && looksBinary(start))
        return Outcome::Binary;
    const Detection detection = encodingRules_.detectEncoding ? detectEncoding(start, wholeFile) : Detection{};
    lastEncoding_ = detection.encoding;

    // The start read again from the buffer, the mark left out, then the rest.
    std::size_t replayed = detection.byteOrderMark;
    const ReadBlock again = [&](char* into, std::size_t size) -> std::size_t {
        if (replayed < got) {
            const std::size_t n = std::min(size, got - replayed);
            std::memcpy(into, start_.data() + replayed, n);
            replayed += n;
            return n;
        }
        return wholeFile ? 0 : read(into, size);
    };
    if (isSearchedInItsBytes(detection.encoding)) {
        scanIn(detection.encoding, again, onHit);
        return Outcome::Scanned;
    }
    const std::size_t slot = streamSlot(detection.encoding);
    if (!streams_[slot])
        streams_[slot] = std::make_unique<Utf8Stream>(detection.encoding);
    Utf8Stream& stream = *streams_[slot];
    stream.start(again);
    scanIn(FileEncoding::Utf8, [&](char* into, std::size_t size) { return stream.read(into, size); }, onHit);
    return Outcome::Scanned;
}

} // namespace merivand
