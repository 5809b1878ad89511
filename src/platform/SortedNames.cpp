#include "platform/SortedNames.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>

namespace merivand {

namespace {

constexpr std::size_t kHeadBytes = 16;
// Below this many names a sort by comparisons is the quicker.
constexpr std::size_t kFewNames = 256;
constexpr std::size_t kFetchAhead = 16;

// Eight bytes as a number that orders as they do, their ASCII lower-case
// letters upper-cased: a byte from 'a' to 'z' (no byte with its top bit
// set) loses 0x20.
std::uint64_t foldedHead(const unsigned char* bytes)
{
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t tops = 0x8080808080808080u;
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    const std::uint64_t low = word & ~tops;
    const std::uint64_t fromA = low + (0x80 - 'a') * ones;     // top set from 'a' on
    const std::uint64_t pastZ = low + (0x80 - 'z' - 1) * ones; // top set past 'z'
    const std::uint64_t lower = fromA & ~pastZ & ~word & tops;
    word -= lower >> 2;
    if constexpr (std::endian::native == std::endian::little)
        word = __builtin_bswap64(word);
    return word;
}

unsigned char foldAscii(unsigned char byte)
{
    return (byte >= 'a' && byte <= 'z') ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

} // namespace

void SortedNames::add(std::string_view name, int copies)
{
    // A name holds no 0 byte: the 0s after a short one order it before
    // every longer name it starts.
    unsigned char head[kHeadBytes] = {};
    std::memcpy(head, name.data(), std::min(name.size(), kHeadBytes));
    const Entry entry{{foldedHead(head), foldedHead(head + 8)}, bytes_.size(), name.size()};
    bytes_.append(name);
    const Entry& first = entries_.empty() ? entry : entries_.front();
    for (std::size_t word = 0; word < 2; ++word)
        varying_.head[word] |= entry.head[word] ^ first.head[word];
    for (int copy = 0; copy < copies; ++copy)
        entries_.push_back(entry);
}

// nameLess on the names of `a` and `b`, their heads compared first.
bool SortedNames::less(const Entry& a, const Entry& b) const
{
    if (a.head[0] != b.head[0])
        return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1])
        return a.head[1] < b.head[1];
    const std::string_view x = nameOf(a);
    const std::string_view y = nameOf(b);
    // Equal heads: the names agree folded up to the shorter's end or to
    // byte 16, whichever comes first.
    const std::size_t common = std::min(x.size(), y.size());
    for (std::size_t i = kHeadBytes; i < common; ++i) {
        const auto p = foldAscii(static_cast<unsigned char>(x[i]));
        const auto q = foldAscii(static_cast<unsigned char>(y[i]));
        if (p != q)
            return p < q;
    }
    if (x.size() != y.size())
        return x.size() < y.size();
    return x < y;
}

// Byte `at` of the entry's head.
unsigned SortedNames::headByte(const Entry& entry, std::size_t at)
{
    return static_cast<unsigned>(entry.head[at / 8] >> (56 - 8 * (at % 8))) & 0xFFu;
}

// A stable sort by each byte of the heads, the last first, leaves the
// entries in the order of their heads; a byte all heads share needs no
// pass.  Unlike a sort by comparisons it does not stumble over the many
// names that differ only in a byte or two (text1.txt, text2.txt, ...).
void SortedNames::sortByHeads()
{
    std::vector<Entry> sorted(entries_.size());
    for (std::size_t at = kHeadBytes; at-- > 0;) {
        if (headByte(varying_, at) == 0)
            continue;
        std::array<std::uint32_t, 256> count{};
        for (const Entry& entry : entries_)
            ++count[headByte(entry, at)];
        std::uint32_t place = 0;
        for (std::uint32_t& c : count)
            place += std::exchange(c, place);
        for (const Entry& entry : entries_)
            sorted[count[headByte(entry, at)]++] = entry;
        entries_.swap(sorted);
    }
}

void SortedNames::sort()
{
    const auto less = [this](const Entry& a, const Entry& b) { return this->less(a, b); };
    if (entries_.size() < kFewNames) {
        std::sort(entries_.begin(), entries_.end(), less);
        return;
    }
    sortByHeads();
    // Names with equal heads, told apart by what follows or by letter case.
    const auto sameHead = [](const Entry& a, const Entry& b) { return a.head[0] == b.head[0] && a.head[1] == b.head[1]; };
    for (auto run = entries_.begin(); run != entries_.end();) {
        auto end = run + 1;
        while (end != entries_.end() && sameHead(*run, *end))
            ++end;
        if (end - run > 1)
            std::sort(run, end, less);
        run = end;
    }
}

std::vector<ShortString> SortedNames::take()
{
    sort();
    std::vector<ShortString> names;
    names.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        // The bytes are in the order the directory gave them: fetched
        // ahead, they do not stall each name's copy.
        if (i + kFetchAhead < entries_.size())
            __builtin_prefetch(bytes_.data() + entries_[i + kFetchAhead].at);
        names.emplace_back(nameOf(entries_[i]));
    }
    bytes_.clear();
    entries_.clear();
    varying_ = {};
    return names;
}

} // namespace merivand
