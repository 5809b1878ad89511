#include "settings/SettingsFileName.h"

#include "platform/CharacterBytes.h"

namespace merivand {

std::string settingsFileName(std::string_view executablePath)
{
    return settingsFileName(executablePath, activeCodePage());
}

std::string settingsFileName(std::string_view executablePath, CodePage page)
{
    // The last ".", ":" or "/" decides: only a "." there starts an
    // extension, so a dot in a directory name is kept.
    std::size_t lastDelimiter = std::string_view::npos;
    for (std::size_t i = 0; i < executablePath.size(); ++i) {
        const auto byte = static_cast<unsigned char>(executablePath[i]);
        if (page == CodePage::ShiftJis && isShiftJisLeadByte(byte)) {
            // The second byte of a double-byte character is never a
            // delimiter, whatever its value.
            ++i;
            continue;
        }
        if (byte == '.' || byte == ':' || byte == '/')
            lastDelimiter = i;
    }
    std::string name(executablePath);
    if (lastDelimiter != std::string_view::npos && executablePath[lastDelimiter] == '.')
        name.resize(lastDelimiter);
    return name + ".INI";
}

} // namespace merivand
