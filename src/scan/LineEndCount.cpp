/*
 * Counts line ends sixteen bytes at a time, with single-byte steps for the first byte and the tail
 * of a stretch. One flag carries a closing CR from one add to the next, so stretches must come in
 * file order.
 */
#include "scan/LineEndCount.h"

#include "platform/TextBytes.h"

#include <cstring>

namespace merivand {

namespace {

using Lanes = unsigned char __attribute__((vector_size(16)));
constexpr std::size_t kLanes = sizeof(Lanes);

Lanes load(const char* at)
{
    Lanes lanes;
    std::memcpy(&lanes, at, sizeof lanes);
    return lanes;
}

std::int64_t sumOf(Lanes lanes)
{
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < kLanes; ++i)
        sum += lanes[i];
    return sum;
}

// The CRs in [from, to), with anyLineEnd the LFs too, less the LFs right
// after a CR; bytes[from - 1] is readable.  Lane counters of one byte are
// added up before they can overflow.
std::int64_t countVectors(const char* bytes, std::size_t from, std::size_t to, bool anyLineEnd)
{
    const Lanes cr = Lanes{} + static_cast<unsigned char>(kCarriageReturn);
    const Lanes lf = Lanes{} + static_cast<unsigned char>(kLineFeed);
    std::int64_t count = 0;
    while (from + kLanes <= to) {
        Lanes lanes{};
        for (int round = 0; round < 255 && from + kLanes <= to; ++round, from += kLanes) {
            const Lanes here = load(bytes + from);
            Lanes ends = reinterpret_cast<Lanes>(here == cr);
            if (anyLineEnd)
                ends |= reinterpret_cast<Lanes>((here == lf) & ~(load(bytes + from - 1) == cr));
            // A matching lane holds 255, which is -1 modulo 256, so subtracting it adds one; at
            // most 255 rounds bring a lane to 255 without wrapping.
            lanes -= ends;
        }
        count += sumOf(lanes);
    }
    return count;
}

} // namespace

void LineEndCount::add(const char* bytes, std::size_t size)
{
    if (size == 0)
        return;
    const auto isEnd = [&](std::size_t i, bool afterCr) {
        return bytes[i] == kCarriageReturn || (anyLineEnd_ && bytes[i] == kLineFeed && !afterCr);
    };
    count_ += isEnd(0, afterCarriageReturn_) ? 1 : 0;
    // The vectors start at 1 because they read the byte before each place, and byte 0 has its
    // predecessor in the previous stretch. With 40 bytes they take 1 to 32 and the loop below 33
    // to 39.
    const std::size_t vectorEnd = 1 + (size - 1) / kLanes * kLanes;
    count_ += countVectors(bytes, 1, vectorEnd, anyLineEnd_);
    for (std::size_t i = vectorEnd; i < size; ++i)
        count_ += isEnd(i, bytes[i - 1] == kCarriageReturn) ? 1 : 0;
    afterCarriageReturn_ = bytes[size - 1] == kCarriageReturn;
}

} // namespace merivand
