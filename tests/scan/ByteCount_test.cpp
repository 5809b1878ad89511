#include "scan/ByteCount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace merivand {
namespace {

// Every length and alignment around the vector width, and runs long enough
// to fill the 8-bit lane counters many times over.
TEST(ByteCount, CountsLikeAPlainLoop)
{
    std::mt19937 random(3);
    std::string bytes(40000, '\0');
    for (char& c : bytes)
        c = "\r\n\rab"[random() % 5];
    std::string allCr(20000, '\r');
    for (const std::string* source : {&bytes, &allCr}) {
        for (std::size_t from : {0, 1, 31, 33}) {
            for (std::size_t length : {0, 1, 31, 32, 33, 63, 64, 65, 255 * 32, 255 * 32 + 1, 19000}) {
                SCOPED_TRACE(std::to_string(from) + "+" + std::to_string(length));
                const char* begin = source->data() + from;
                auto expected = static_cast<std::size_t>(std::count(begin, begin + length, '\r'));
                EXPECT_EQ(countByte(begin, begin + length, '\r'), expected);
                EXPECT_EQ(countByte(begin, begin + length, '\r', ScanKernel::Portable), expected);
            }
        }
    }
}

} // namespace
} // namespace merivand
