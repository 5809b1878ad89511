/*
 * Maps each byte through upperByte, in place or on a copy, so the length stays the same.
 */
#include "scan/UpperCase.h"

#include <string>

namespace merivand {

ShortString upperCase(const ShortString& text)
{
    std::string bytes = text.bytes();
    upperCaseBytes(bytes.data(), bytes.size());
    return ShortString(bytes);
}

void upperCaseBytes(char* bytes, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(upperByte(static_cast<unsigned char>(bytes[i])));
}

} // namespace merivand
