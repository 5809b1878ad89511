/*
 * Turns growing numbers into compact bytes and back: appendPosting writes each as a varint step
 * from the one before, and decodePostings adds the steps up again, refusing a list that breaks the
 * rules.
 */
#include "index/PostingCodec.h"

namespace merivand {

void appendVarint(std::string& out, std::uint64_t value)
{
    // 300 is written as AC 02: its low seven bits with the high bit set, then the 2 that is left.
    while (value >= 0x80) {
        out.push_back(static_cast<char>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<char>(value));
}

std::optional<std::uint64_t> readVarint(std::string_view bytes, std::size_t& at)
{
    std::uint64_t value = 0;
    for (unsigned shift = 0; shift < 64 && at < bytes.size(); shift += 7) {
        const auto byte = static_cast<unsigned char>(bytes[at++]);
        value |= std::uint64_t{byte & 0x7Fu} << shift;
        if ((byte & 0x80) == 0)
            return value;
    }
    return std::nullopt;
}

void appendPosting(std::string& list, std::uint32_t& last, std::uint32_t number)
{
    // 5 and then 9 are stored as 5 and 4.
    appendVarint(list, last == UINT32_MAX ? number : number - last);
    last = number;
}

std::optional<std::vector<std::uint32_t>> decodePostings(std::string_view list, std::size_t count, std::uint32_t limit)
{
    std::vector<std::uint32_t> numbers;
    numbers.reserve(count);
    std::size_t at = 0;
    std::uint64_t number = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::optional<std::uint64_t> step = readVarint(list, at);
        // A zero step would repeat a number; only the first number may be 0.
        if (!step || (i > 0 && *step == 0))
            return std::nullopt;
        number = i == 0 ? *step : number + *step;
        if (number >= limit)
            return std::nullopt;
        numbers.push_back(static_cast<std::uint32_t>(number));
    }
    // Bytes left over mean that the count does not belong to this list.
    if (at != list.size())
        return std::nullopt;
    return numbers;
}

} // namespace merivand
