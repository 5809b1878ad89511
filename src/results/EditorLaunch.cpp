#include "results/EditorLaunch.h"

#include "app/ProgramState.h"
#include "platform/Activity.h"
#include "platform/CodePage.h"
#include "platform/DetachedStart.h"
#include "platform/TrustedPlace.h"
#include "results/EditorProfile.h"
#include "results/EditorStart.h"
#include "results/Placeholders.h"
#include "settings/TIniFile.h"
#include "workfiles/HitLocation.h"

namespace merivand {

namespace {

void writeMacroFile(ProgramState& state, const TIniFile& settings, const EditorProfile& profile,
                    const ShortString& lineNumberText)
{
    TextChannel& macro = state.macroChannel;
    macro.bind(macroFilePath(profile));
    macro.openForWriting(); // created or truncated, also when no line follows
    for (std::int32_t n = 1; n <= profile.macroLines; ++n) {
        const ShortString line = settings.readString(profile.editorName.view(), macroLineKey(n).view(), "");
        macro.writeLine(substituteMacroLine(line, state.editFile, lineNumberText));
    }
    macro.close(); // complete on disk before the editor starts
}

// The macro file and the editor are written and started only from folders
// that are the user's: another user who may change one could have the
// macro read or the editor's link lead to a program of theirs.
void requireTrustedEditorFolders(const EditorProfile& profile)
{
    for (const std::string& programPath : {macroFilePath(profile), profile.editorDir.bytes() + profile.editorPgm.bytes()})
        if (const std::optional<std::string> hostPath = toHostName(programPath))
            requireTrustedFolder(folderOf(*hostPath));
}

} // namespace

void launchEditor(ProgramState& state)
{
    const Activity activity(programText("エディタの起動"));
    // EditFile and LineNo from the record buffer (an empty one parses nothing).
    const std::optional<std::int64_t> parsedLineNumber =
        takeHitLocation(state.recordBuffer, state.editFile, state.lineNo);

    // Without a settings object (never while a result list is open) every
    // read gives its default, as with a missing settings file.
    const TIniFile settings = state.settings ? *state.settings : TIniFile("");
    const EditorProfile profile = readEditorProfile(settings);

    const ShortString lineNumberText = decimalText(editorLineNumber(state.lineNo, profile.lineNoStart, parsedLineNumber));
    requireTrustedEditorFolders(profile);
    writeMacroFile(state, settings, profile, lineNumberText);

    startProgram(editorStartRequest(profile, state.editFile, lineNumberText));
}

} // namespace merivand
