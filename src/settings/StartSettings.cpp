/*
 * Reads `desktop` from the settings file; `directory` and `historyFile` come back empty.
 */
#include "settings/StartSettings.h"

#include "settings/TIniFile.h"

namespace merivand {

StartSettings readStartSettings(const std::string& hostSettingsFile)
{
    // The host name alone decides what is read.
    const TIniFile settings(std::string(), hostSettingsFile);
    StartSettings start;
    start.desktop = settings.readBool("View", "Desktop", false);
    return start;
}

} // namespace merivand
