/*
 * Derives the settings file's path from the executable's and reads the starting code page out of
 * that file.
 */
#include "app/StartCodePage.h"

#include "platform/ProfileFile.h"
#include "platform/StrToInt.h"
#include "settings/SettingsFileName.h"

namespace merivand {

std::string hostSettingsPath(std::string_view hostExecutablePath)
{
    if (std::optional<std::string> bytes = fromHostName(hostExecutablePath)) {
        // The name formed in program bytes must also convert back; if either conversion fails, the
        // rule runs on the host name below.
        if (std::optional<std::string> host = toHostName(settingsFileName(*bytes)))
            return *host;
    }
    return settingsFileName(hostExecutablePath, CodePage::Utf8);
}

CodePage readStartCodePage(const std::string& hostSettingsFile)
{
    const std::optional<std::string> value = readProfileString(hostSettingsFile, "Default", "CodePage");
    if (!value)
        return CodePage::ShiftJis;
    std::string text = *value;
    // Swaps the prefix before parsing: "0xFDE9" becomes "$FDE9", which is 65001.
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text = "$" + text.substr(2);
    const std::optional<std::int32_t> number = tryStrToInt(text);
    return number ? codePageFromNumber(*number) : CodePage::ShiftJis;
}

} // namespace merivand
