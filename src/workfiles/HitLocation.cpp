#include "workfiles/HitLocation.h"

#include "platform/CodePage.h"
#include "platform/StrToInt.h"

#include <charconv>
#include <limits>
#include <string>

namespace merivand {

namespace {

// True when the last byte of `text` is a "/" of its own, not the second
// byte of a double-byte character.  Only a walk from the start tells lead
// bytes from second bytes.  A lead byte followed by an ASCII byte below 0x40
// is no double-byte character (no second byte lies there), so that byte
// stands for itself.
bool endsWithSeparator(std::string_view text)
{
    std::size_t i = 0;
    bool lastIsSeparator = false;
    while (i < text.size()) {
        unsigned char byte = static_cast<unsigned char>(text[i]);
        bool pair = isLeadByte(byte) && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x40;
        lastIsSeparator = !pair && byte == '/';
        i += pair ? 2 : 1;
    }
    return lastIsSeparator;
}

} // namespace

ShortString fullPathIn(std::string_view directory, std::string_view name)
{
    std::string path(directory);
    if (!endsWithSeparator(directory))
        path += '/';
    path += name;
    return ShortString(path);
}

ShortString formHitLocation(std::string_view path, std::int64_t lineNumber)
{
    std::string location;
    appendHitLocation(location, path, lineNumber);
    return ShortString(location);
}

void appendHitLocation(std::string& into, std::string_view path, std::int64_t lineNumber)
{
    const std::size_t start = into.size();
    char number[24];
    const std::to_chars_result end = std::to_chars(number, number + sizeof number, lineNumber);
    into.append(path.substr(0, ShortString::kMax));
    into += ',';
    into.append(number, end.ptr);
    if (into.size() - start > ShortString::kMax)
        into.resize(start + ShortString::kMax);
}

SplitHitLocation splitHitLocation(std::string_view location)
{
    std::size_t comma = location.rfind(',');
    if (comma == std::string_view::npos)
        return SplitHitLocation{ShortString(), ShortString(location), 0};
    return SplitHitLocation{ShortString(location.substr(0, comma)), ShortString(location.substr(comma + 1)),
                            comma + 1};
}

std::optional<std::int32_t> takeHitLocation(std::string_view location, ShortString& path, std::int16_t& lineNo)
{
    if (location.empty())
        return std::nullopt;
    const SplitHitLocation hit = splitHitLocation(location);
    path = hit.path;
    const std::int32_t lineNumber = strToInt(hit.lineText.view());
    lineNo = low16(lineNumber);
    return lineNumber;
}

std::optional<std::int32_t> lineNumberPast16Bits(std::optional<std::int32_t> parsedLineNumber)
{
    if (parsedLineNumber && *parsedLineNumber > std::numeric_limits<std::int16_t>::max())
        return parsedLineNumber;
    return std::nullopt;
}

} // namespace merivand
