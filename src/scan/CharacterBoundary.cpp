#include "scan/CharacterBoundary.h"

namespace merivand {

namespace {

bool isContinuation(unsigned char byte)
{
    return byte >= 0x80 && byte <= 0xBF;
}

} // namespace

std::size_t utf8SequenceLength(const unsigned char* p, const unsigned char* end)
{
    const unsigned char lead = *p;
    std::size_t length = 1;
    // The range of the second byte narrows for some leads: no overlong
    // forms, no surrogates, nothing past U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 1;
    }
    if (end - p < static_cast<std::ptrdiff_t>(length) || p[1] < low || p[1] > high)
        return 1;
    for (std::size_t i = 2; i < length; ++i)
        if (!isContinuation(p[i]))
            return 1;
    return length;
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
