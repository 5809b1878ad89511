#include "scan/CharacterBoundary.h"

#include <string_view>

namespace merivand {

namespace {

bool isContinuation(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0xBF;
}

} // namespace

std::size_t utf8SequenceLength(const unsigned char* p, const unsigned char* end)
{
    const std::string_view rest(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p));
    return utf8CharacterLength(rest);
}

bool isUtf8Boundary(const unsigned char* begin, const unsigned char* p, const unsigned char* end)
{
    if (p >= end || !isContinuation(*p))
        return true;
    for (std::size_t back = 1; back <= 3 && p - back >= begin; ++back)
        if (utf8SequenceLength(p - back, end) > back)
            return false;
    return true;
}

} // namespace merivand
