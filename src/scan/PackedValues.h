#pragma once

#include <cstddef>
#include <cstring>
#include <string>

namespace merivand {

// Plain values packed one after the other into the bytes of a string, as a
// front end keeps what it needs of each hit beside the hit lines an ordered
// scan hands over (OrderedScan::Hits::locations), and read back from it.
template <typename T>
void appendBytes(std::string& to, const T& value)
{
    to.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
T readBytes(const std::string& from, std::size_t at)
{
    T value;
    std::memcpy(&value, from.data() + at, sizeof value);
    return value;
}

} // namespace merivand
