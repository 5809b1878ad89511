#include "app/StartCodePage.h"

#include "platform/ProfileFile.h"
#include "platform/StrToInt.h"
#include "settings/SettingsFileName.h"

namespace merivand {

std::string programPathBytes(std::string_view hostPath)
{
    if (std::optional<std::string> bytes = fromHostName(hostPath))
        return *bytes;
    return fromDisplayUtf8(hostPath);
}

std::string hostSettingsPath(std::string_view hostExecutablePath)
{
    const std::string name = settingsFileName(programPathBytes(hostExecutablePath));
    return toHostName(name).value_or(name);
}

CodePage readStartCodePage(const std::string& hostSettingsFile)
{
    const std::optional<std::string> value = readProfileString(hostSettingsFile, "Default", "CodePage");
    if (!value)
        return CodePage::ShiftJis;
    std::string text = *value;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text = "$" + text.substr(2);
    const std::optional<std::int32_t> number = tryStrToInt(text);
    return number ? codePageFromNumber(*number) : CodePage::ShiftJis;
}

} // namespace merivand
