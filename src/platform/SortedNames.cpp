#include "platform/SortedNames.h"

#include "platform/DosMask.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <utility>

namespace merivand {

namespace {

constexpr std::size_t kHeadBytes = 16;
// Below this many names a sort by comparisons is the quicker.
constexpr std::size_t kFewNames = 256;
// From this many names on, the 65,536 counts of a pass by two bytes are
// few beside them.
constexpr std::size_t kManyNames = 1 << 16;
// How many names ahead a name's bytes are fetched as the texts are made.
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

} // namespace

void SortedNames::reserve(std::size_t names, std::size_t bytes)
{
    entries_.reserve(names);
    bytes_.reserve(bytes);
}

void SortedNames::add(std::string_view name, int copies)
{
    assert(name.size() <= ShortString::kMax); // its size has eight bits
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
    return nameLess(nameOf(a), nameOf(b));
}

// Digit `at` of a head, `Bits` bits wide, the first the highest.
template <unsigned Bits>
unsigned digitOf(const std::uint64_t (&head)[2], unsigned at)
{
    const unsigned bit = at * Bits;
    return static_cast<unsigned>(head[bit / 64] >> (64 - Bits - bit % 64)) & ((1u << Bits) - 1);
}

// A stable sort by each digit of the heads, the last first, leaves the
// entries in the order of their heads; a digit all heads share needs no
// pass.  Unlike a sort by comparisons it does not stumble over the many
// names that differ only in a byte or two (text1.txt, text2.txt, ...).
template <unsigned Bits>
void SortedNames::sortByHeads()
{
    std::vector<std::uint32_t> count(std::size_t{1} << Bits);
    std::vector<Entry> sorted(entries_.size());
    for (unsigned at = 8 * kHeadBytes / Bits; at-- > 0;) {
        if (digitOf<Bits>(varying_.head, at) == 0)
            continue;
        std::fill(count.begin(), count.end(), 0);
        for (const Entry& entry : entries_)
            ++count[digitOf<Bits>(entry.head, at)];
        std::uint32_t place = 0;
        for (std::uint32_t& c : count)
            place += std::exchange(c, place);
        for (const Entry& entry : entries_)
            sorted[count[digitOf<Bits>(entry.head, at)]++] = entry;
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
    if (entries_.size() < kManyNames)
        sortByHeads<8>();
    else
        sortByHeads<16>();
    // Names with equal heads, told apart by what follows or by letter case.
    const auto sameHead = [](const Entry& a, const Entry& b) {
        return a.head[0] == b.head[0] && a.head[1] == b.head[1];
    };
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
