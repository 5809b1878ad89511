#include "results/EditorStart.h"

#include "platform/CodePage.h"
#include "platform/HostFile.h"
#include "results/EditorProfile.h"
#include "results/Placeholders.h"
#include "results/SubstitutedText.h"

namespace merivand {

namespace {

// Program text to the host encoding.  Text that does not decode in the
// program's code page (a malformed byte in the settings file) goes to the
// editor unchanged rather than not at all: the host takes any bytes in an
// argument, and a start that silently drops or alters a word would be worse.
std::string hostText(std::string_view programBytes)
{
    if (auto host = toHostName(programBytes))
        return *host;
    return std::string(programBytes);
}

} // namespace

ShortString editorCommandLine(const EditorProfile& profile, const ShortString& startParameters)
{
    return profile.editorDir + profile.editorPgm + std::string_view(" ") + startParameters;
}

StartRequest editorStartRequest(const EditorProfile& profile, std::string_view editFile,
                                const ShortString& lineNumberText)
{
    const auto startParameters = [&](SubstitutedText::Length length) {
        return substituteStartParameters(profile.startParam, profile.macroFileName, editFile, lineNumberText,
                                         length);
    };
    const SubstitutedText whole = startParameters(SubstitutedText::Length::Whole);

    StartRequest request;
    request.program = hostText(profile.editorDir.bytes() + profile.editorPgm.bytes());
    for (const std::string& word : splitArguments(whole.text(), whole.insertedRanges()))
        request.arguments.push_back(hostText(word));
    const std::string hostDir = hostText(profile.editorDir.view());
    if (isDirectory(hostDir))
        request.workingDirectory = hostDir;
    request.commandLine =
        editorCommandLine(profile, ShortString(startParameters(SubstitutedText::Length::ShortString).text())).bytes();
    return request;
}

} // namespace merivand
