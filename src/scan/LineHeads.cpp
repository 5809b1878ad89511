#include "scan/LineHeads.h"

#include "scan/TextRules.h"

#include <algorithm>
#include <cstring>

namespace merivand {

namespace {

constexpr std::size_t kBlock = 64 * 1024;
constexpr std::size_t kStopped = static_cast<std::size_t>(-1);

} // namespace

void LineHeads::start(ReadBlock read)
{
    source_ = std::move(read);
    block_.resize(kBlock);
    begin_ = end_ = 0;
    inLine_ = 0;
    handedOn_ = leftOut_ = 0;
    cuts_.clear();
}

bool LineHeads::isLineEnd(char byte) const
{
    return byte == kCarriageReturn || byte == kEndOfFile || (anyLineEnd_ && byte == kLineFeed);
}

std::size_t LineHeads::read(char* into, std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        if (begin_ == end_) {
            if (got > 0)
                break; // hand on what there is before reading on
            const std::size_t n = source_(block_.data(), block_.size());
            if (n == kStopped)
                return n;
            if (n == 0)
                break;
            begin_ = 0;
            end_ = n;
        }
        if (inLine_ >= keep_) {
            // Leave out the rest of the line, up to its line end.
            std::size_t at = begin_;
            while (at < end_ && !isLineEnd(block_[at]))
                ++at;
            leftOut_ += at - begin_;
            begin_ = at;
            if (at == end_)
                continue;
            cuts_.emplace_back(handedOn_ + got, leftOut_);
            inLine_ = 0;
        }
        // Hand on up to the line's end, or up to `keep` bytes of it.
        std::size_t at = begin_;
        const std::size_t most = std::min({end_, begin_ + (size - got), begin_ + (keep_ - inLine_)});
        while (at < most && !isLineEnd(block_[at]))
            ++at;
        if (at < most) {
            ++at; // the line end, handed on with the line
            inLine_ = 0;
        } else {
            inLine_ += at - begin_;
        }
        std::memcpy(into + got, block_.data() + begin_, at - begin_);
        got += at - begin_;
        begin_ = at;
    }
    handedOn_ += got;
    return got;
}

std::uint64_t LineHeads::offsetInFile(std::uint64_t offset) const
{
    // The last cut at or before `offset`.
    auto after = std::upper_bound(cuts_.begin(), cuts_.end(), offset,
        [](std::uint64_t value, const std::pair<std::uint64_t, std::uint64_t>& cut) { return value < cut.first; });
    return after == cuts_.begin() ? offset : offset + std::prev(after)->second;
}

} // namespace merivand
