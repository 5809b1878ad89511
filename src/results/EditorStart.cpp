#include "results/EditorStart.h"

#include "platform/CodePage.h"
#include "platform/HostFile.h"
#include "results/EditorProfile.h"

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

StartRequest editorStartRequest(const EditorProfile& profile, const SubstitutedText& startParameters)
{
    const ShortString program = profile.editorDir + profile.editorPgm;
    const ShortString commandLine = editorCommandLine(profile, startParameters.text());

    // The cut at 255 bytes takes the end of the start parameters first.
    const std::size_t parameterRoom = ShortString::kMax > program.size() ? ShortString::kMax - program.size() - 1 : 0;
    const SubstitutedText kept = startParameters.prefix(parameterRoom);

    StartRequest request;
    request.program = hostText(program.view());
    for (const std::string& word : splitArguments(kept.text().view(), kept.insertedRanges()))
        request.arguments.push_back(hostText(word));
    const std::string hostDir = hostText(profile.editorDir.view());
    if (isDirectory(hostDir))
        request.workingDirectory = hostDir;
    request.commandLine = commandLine.bytes();
    return request;
}

} // namespace merivand
