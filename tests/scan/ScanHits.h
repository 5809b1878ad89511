#pragma once

#include "scan/HitSink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace merivand::test {


// One hit as a scanner reports it: the line's bytes and its number.
struct Hit {
    std::string line;
    std::int64_t number;
    friend bool operator==(const Hit&, const Hit&) = default;
};
using Hits = std::vector<Hit>;

inline void PrintTo(const Hit& hit, std::ostream* out)
{
    *out << hit.number << ":" << ::testing::PrintToString(hit.line);
}

// A sink that records every hit and never stops a scan.
struct RecordingSink : HitSink {
    Hits hits;
    bool hit(const merivand::Hit& hit) override
    {
        hits.push_back({std::string(hit.line), hit.lineNumber});
        return true;
    }
};

// Reads `bytes` in pieces of at most `readSize` bytes.
inline std::function<std::size_t(char*, std::size_t)> readerOf(const std::string& bytes, std::size_t readSize = SIZE_MAX)
{
    return [&bytes, readSize, position = std::size_t{0}](char* into, std::size_t size) mutable {
        const std::size_t n = std::min({size, readSize, bytes.size() - position});
        std::copy_n(bytes.data() + position, n, into);
        position += n;
        return n;
    };
}

// The hits `scanner` reports over `bytes`, handed to it in pieces of at
// most `readSize` bytes.
template <class Scanner>
Hits hitsOf(Scanner& scanner, const std::string& bytes, std::size_t readSize = SIZE_MAX)
{
    RecordingSink sink;
    const bool scannedToTheEnd = scanner.scan(readerOf(bytes, readSize), sink);
    EXPECT_TRUE(scannedToTheEnd);
    return sink.hits;
}

} // namespace merivand::test
