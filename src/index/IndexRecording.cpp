#include "index/IndexRecording.h"

#include "index/TreeIndex.h"
#include "scan/FileEncoding.h"

#include <algorithm>
#include <ctime>

namespace merivand {

namespace {

constexpr std::int64_t kSecond = 1'000'000'000;

} // namespace

IndexRecording* IndexRecording::begin(TreeIndex& index, std::string_view path, int fd)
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
    return &recording;
}

void IndexRecording::add(const char* bytes, std::size_t size)
{
    trigrams_.add(bytes, size);
    if (start_.size() < kDetectionBytes)
        start_.append(bytes, std::min(size, kDetectionBytes - start_.size()));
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
    record_.encoding = detectEncoding(start_, wholeStart).encoding;
    record_.binary = looksBinary(start_, wholeStart);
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
