/*
 * Reads the editor settings of one launch in two steps: [Editor] names a section, and that section
 * supplies the rest.
 */
#include "results/EditorProfile.h"

#include "platform/StrToInt.h"
#include "settings/TIniFile.h"

#include <string>

namespace merivand {

EditorProfile readEditorProfile(const TIniFile& settings)
{
    EditorProfile profile;
    profile.editorName = settings.readString("Editor", "EditorName", "Error");
    // A view into profile.editorName, so that field must not change while the section is being
    // read.
    const std::string_view section = profile.editorName.view();
    profile.editorDir = settings.readString(section, "EditorDir", kDefaultEditorDir);
    profile.editorPgm = settings.readString(section, "EditorPGM", "");
    profile.macroFileName = settings.readString(section, "MacroFileName", "Error");
    profile.startParam = settings.readString(section, "StartParam", "");
    // For example, 40000 becomes -25536, and the loop in launchEditor() then writes no macro line.
    profile.macroLines = low16(settings.readInteger(section, "MacroLines", 0));
    profile.lineNoStart = low16(settings.readInteger(section, "LineNoStart", 1));
    return profile;
}

std::string macroFilePath(const EditorProfile& profile)
{
    return profile.editorDir.bytes() + profile.macroFileName.bytes();
}

ShortString macroLineKey(std::int32_t n)
{
    return ShortString("MacroOutStr[" + std::to_string(n) + "]");
}

} // namespace merivand
