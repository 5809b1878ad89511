#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace merivand {

// The index's numbers on disk: unsigned LEB128 varints (seven bits a byte,
// the low ones first, the high bit set on every byte but the last), and a
// posting list as the differences of its sorted file numbers, each a
// varint (the first the number itself).

void appendVarint(std::string& out, std::uint64_t value);

// Reads a varint at `at` of `bytes` and moves `at` past it; none when the
// bytes end inside it or it takes more than 64 bits.
std::optional<std::uint64_t> readVarint(std::string_view bytes, std::size_t& at);

// Appends `number` to a posting list whose last number was `last` (a list
// with none has last == UINT32_MAX); numbers must grow.
void appendPosting(std::string& list, std::uint32_t& last, std::uint32_t number);

// The numbers of a posting list of `count` numbers; none when its bytes do
// not hold exactly that many growing numbers below `limit`.
std::optional<std::vector<std::uint32_t>> decodePostings(std::string_view list, std::size_t count, std::uint32_t limit);

} // namespace merivand
