#include "index/IndexRecording.h"

#include "index/TreeIndex.h"
#include "scan/FileEncoding.h"
#include "scan/Utf8Stream.h"

#include <algorithm>
#include <ctime>
#include <memory>

namespace merivand {

namespace {

constexpr std::int64_t kSecond = 1'000'000'000;

} // namespace

IndexRecording* IndexRecording::begin(TreeIndex& index, std::string_view path, int fd, bool utf8Forms)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return nullptr;
    thread_local IndexRecording recording;
    recording.index_ = &index;
    recording.record_ = recordOfStatus(status);
    recording.record_.path.assign(path);
    recording.trigrams_.clear();
    recording.start_.clear();
    recording.utf8Forms_ = utf8Forms;
    recording.keeping_ = utf8Forms ? -1 : 0;
    recording.bytes_.clear();
    recording.tooLong_ = false;
    return &recording;
}

void IndexRecording::add(const char* bytes, std::size_t size)
{
    trigrams_.add(bytes, size);
    const std::size_t toStart = std::min(size, kDetectionBytes - start_.size());
    start_.append(bytes, toStart);
    if (toStart == size || !keepsBytes())
        return;
    tooLong_ = tooLong_ || start_.size() + bytes_.size() + size > kMostConverted;
    if (!tooLong_)
        bytes_.append(bytes + toStart, size - toStart);
}

bool IndexRecording::keepsBytes()
{
    if (keeping_ < 0)
        keeping_ = isReadAsUtf8(detectEncoding(start_, false).encoding) ? 1 : 0;
    return keeping_ == 1;
}

// The trigrams of the file's UTF-8 form as a search reads it: from after
// its byte-order mark, through the converter of the scan.
void IndexRecording::takeUtf8Form(const Detection& detection)
{
    std::size_t at = detection.byteOrderMark;
    const Utf8Stream::ReadBlock read = [&](char* into, std::size_t size) -> std::size_t {
        const std::size_t total = start_.size() + bytes_.size();
        const std::size_t n = std::min(size, total > at ? total - at : 0);
        for (std::size_t i = 0; i < n; ++i, ++at)
            into[i] = at < start_.size() ? start_[at] : bytes_[at - start_.size()];
        return n;
    };
    thread_local std::unique_ptr<Utf8Stream> streams[7];
    std::unique_ptr<Utf8Stream>& stream = streams[static_cast<std::size_t>(detection.encoding)];
    if (!stream)
        stream = std::make_unique<Utf8Stream>(detection.encoding);
    stream->start(read);
    trigrams_.clear();
    std::string block(kUtf8OutputSize, '\0');
    while (const std::size_t got = stream->read(block.data(), block.size()))
        trigrams_.add(block.data(), got);
}

// Whether the file's status changed so shortly before now that a change
// after its read could have left its times as they are: the host stamps a
// change with a clock of coarse ticks (whole seconds on some file systems).
bool IndexRecording::changedTooLately() const
{
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t nowNs = static_cast<std::int64_t>(now.tv_sec) * kSecond + now.tv_nsec;
    const bool wholeSeconds = record_.changed % kSecond == 0 && record_.modified % kSecond == 0;
    const std::int64_t racy = wholeSeconds ? 2 * kSecond : TreeIndex::kRacyNanoseconds;
    return record_.changed > nowNs - racy;
}

void IndexRecording::end(Ending ending)
{
    TreeIndex* index = index_;
    index_ = nullptr;
    if (!index || ending == Ending::Cut || changedTooLately())
        return;
    const bool wholeStart = start_.size() < kDetectionBytes;
    const Detection detection = detectEncoding(start_, wholeStart);
    record_.encoding = detection.encoding;
    record_.binary = looksBinary(start_, wholeStart);
    record_.utf8Form = utf8Forms_ && isReadAsUtf8(detection.encoding);
    if (record_.utf8Form && !record_.binary && ending == Ending::Whole) {
        if (tooLong_ || (!wholeStart && !keepsBytes()))
            return;
        takeUtf8Form(detection);
    }
    // A binary file's trigrams are not kept: a search that passes such
    // files over needs none, and those of compressed or machine bytes
    // would take more room than the text of the tree.
    const bool partial = ending == Ending::Binary || record_.binary;
    if (ending == Ending::Binary && !record_.binary)
        return;
    record_.partial = partial;
    index->learn(std::move(record_), partial ? std::vector<Trigram>{} : trigrams_.sorted());
}

} // namespace merivand
