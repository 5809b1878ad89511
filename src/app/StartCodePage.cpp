#include "app/StartCodePage.h"

#include "platform/ProfileFile.h"
#include "platform/StrToInt.h"

namespace merivand {

std::string hostSettingsPath(std::string_view hostExecutablePath)
{
    const std::size_t slash = hostExecutablePath.rfind('/');
    const std::size_t dot = hostExecutablePath.rfind('.');
    const bool hasExtension = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
    return std::string(hasExtension ? hostExecutablePath.substr(0, dot) : hostExecutablePath) + ".INI";
}

CodePage readStartCodePage(std::string_view hostExecutablePath)
{
    const std::optional<std::string> value =
        readProfileString(hostSettingsPath(hostExecutablePath), "Default", "CodePage");
    if (!value)
        return CodePage::ShiftJis;
    std::string text = *value;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text = "$" + text.substr(2);
    const std::optional<std::int32_t> number = tryStrToInt(text);
    return number ? codePageFromNumber(*number) : CodePage::ShiftJis;
}

} // namespace merivand
