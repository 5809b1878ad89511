/*
 * Turns a path and line number into the text "path,number" and takes such text apart again.
 * Forming goes through appendHitLocation and taking through splitHitLocation, where the last comma
 * divides the two. The full number and its 16-bit cut are handed on side by side, so a caller can
 * tell when the cut lost something.
 */
#include "workfiles/HitLocation.h"

#include "platform/PathParts.h"
#include "platform/StrToInt.h"

#include <charconv>
#include <limits>
#include <string>

namespace merivand {

std::string fullPathIn(std::string_view directory, std::string_view name)
{
    return joinDirectoryAndName(directory, name);
}

std::string formHitLocation(std::string_view path, std::int64_t lineNumber)
{
    std::string location;
    appendHitLocation(location, path, lineNumber);
    return location;
}

void appendHitLocation(std::string& into, std::string_view path, std::int64_t lineNumber)
{
    // A 64-bit number takes at most 20 characters, sign included, so to_chars cannot run out of
    // room here and its error code needs no test.
    char number[24];
    const std::to_chars_result end = std::to_chars(number, number + sizeof number, lineNumber);
    into.append(path);
    into += ',';
    into.append(number, end.ptr);
}

namespace {

// Decimal digits alone, as a location is formed, in 64 bits.
std::optional<std::int64_t> writtenLineNumber(std::string_view digits)
{
    std::int64_t number = 0;
    const std::from_chars_result end = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // from_chars alone would take "-5" and stop quietly inside "12x"; the first-character and end
    // tests refuse both. Emptiness is tested first because digits[0] must exist.
    if (digits.empty() || digits[0] < '0' || digits[0] > '9' || end.ec != std::errc() || end.ptr != digits.end())
        return std::nullopt;
    return number;
}

} // namespace

SplitHitLocation splitHitLocation(std::string_view location)
{
    // "a,b.txt,12" splits at index 7: path "a,b.txt", lineText "12", commaPosition 8.
    std::size_t comma = location.rfind(',');
    if (comma == std::string_view::npos)
        return SplitHitLocation{std::string(), std::string(location), 0, writtenLineNumber(location)};
    const std::string_view lineText = location.substr(comma + 1);
    return SplitHitLocation{
        std::string(location.substr(0, comma)), std::string(lineText), comma + 1, writtenLineNumber(lineText)};
}

std::optional<std::int64_t> takeHitLocation(std::string_view location, std::string& path, std::int16_t& lineNo)
{
    if (location.empty())
        return std::nullopt;
    const SplitHitLocation hit = splitHitLocation(location);
    path = hit.path;
    const std::int32_t lineNumber = strToInt(hit.lineText);
    // 40000 is stored as -25536, while the return value stays 40000.
    lineNo = low16(lineNumber);
    return lineNumber;
}

std::optional<std::int64_t> lineNumberPast16Bits(std::optional<std::int64_t> parsedLineNumber)
{
    // 32767 gives nothing, 32768 comes back unchanged.
    if (parsedLineNumber && *parsedLineNumber > std::numeric_limits<std::int16_t>::max())
        return parsedLineNumber;
    return std::nullopt;
}

} // namespace merivand
