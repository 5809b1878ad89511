#include "scan/PlainUtf16.h"

#include "platform/TextBytes.h"

#include <cstddef>
#include <algorithm>
#include <cstdint>

namespace merivand {

namespace {

constexpr std::size_t kLeastUnits = 2;

bool isHighSurrogate(std::uint16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(std::uint16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The control characters that text holds: TAB, LF, VT, FF, CR, 0x1A, ESC.
bool isTextControl(std::uint16_t unit)
{
    return (unit >= 0x09 && unit <= 0x0D) || unit == static_cast<unsigned char>(kEndOfFile) || unit == 0x1B;
}

// The ASCII units of `bytes` read as UTF-16 in one byte order, or nothing
// when they are no text in it.
std::optional<std::size_t> asciiUnits(std::string_view bytes, bool littleEndian, bool wholeFile)
{
    std::size_t ascii = 0;
    bool pairOpen = false; // a high surrogate waits for its low one
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = static_cast<unsigned char>(bytes[i]);
        const auto second = static_cast<unsigned char>(bytes[i + 1]);
        const auto unit = static_cast<std::uint16_t>(littleEndian ? first | second << 8 : first << 8 | second);
        if (pairOpen != isLowSurrogate(unit))
            return std::nullopt;
        pairOpen = isHighSurrogate(unit);
        if ((unit < 0x20 && !isTextControl(unit)) || unit == 0x7F)
            return std::nullopt;
        ascii += unit < 0x80;
    }
    if (pairOpen && wholeFile)
        return std::nullopt;
    return ascii;
}

} // namespace

std::optional<FileEncoding> plainUtf16Encoding(std::string_view start, bool wholeFile)
{
    const std::size_t units = start.size() / 2;
    if (units < kLeastUnits || (wholeFile && start.size() % 2 != 0) || start.find('\0') == std::string_view::npos)
        return std::nullopt;
    const std::optional<std::size_t> little = asciiUnits(start, true, wholeFile);
    const std::optional<std::size_t> big = asciiUnits(start, false, wholeFile);
    const std::size_t least = std::max(kLeastUnits, (units + 3) / 4);
    const std::size_t littleAscii = little.value_or(0);
    const std::size_t bigAscii = big.value_or(0);
    if (littleAscii >= least && littleAscii >= bigAscii)
        return FileEncoding::Utf16Le;
    if (bigAscii >= least)
        return FileEncoding::Utf16Be;
    return std::nullopt;
}

} // namespace merivand
