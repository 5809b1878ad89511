#include "settings/TIniFile.h"

#include "platform/CodePage.h"
#include "platform/ProfileFile.h"
#include "platform/StrToInt.h"

#include <optional>

namespace merivand {

namespace {

// Section and key names reach the profile reader cut to this many bytes.
constexpr std::size_t kMaxNameBytes = 127;

std::string_view cutName(std::string_view name)
{
    return name.substr(0, kMaxNameBytes);
}

} // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)), hostFileName_(toHostName(fileName_)) {}

ShortString TIniFile::readString(std::string_view section, std::string_view key, std::string_view defaultValue) const
{
    return ShortString(readWholeString(section, key, defaultValue));
}

std::string TIniFile::readWholeString(std::string_view section, std::string_view key,
                                      std::string_view defaultValue) const
{
    if (!hostFileName_)
        return std::string(defaultValue);
    const std::optional<std::string> value = readProfileString(*hostFileName_, cutName(section), cutName(key));
    if (!value)
        return std::string(defaultValue);
    // The value is a text of the program: it ends at a NUL byte, should the
    // file hold one.
    return value->substr(0, value->find('\0'));
}

std::int32_t TIniFile::readInteger(std::string_view section, std::string_view key, std::int32_t defaultValue) const
{
    std::string text = readString(section, key, "").bytes();
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.replace(0, 2, "$");
    return tryStrToInt(text).value_or(defaultValue);
}

bool TIniFile::readBool(std::string_view section, std::string_view key, bool defaultValue) const
{
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

} // namespace merivand
