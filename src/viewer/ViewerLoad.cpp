#include "viewer/ViewerLoad.h"

#include "app/ProgramState.h"
#include "platform/ListControl.h"
#include "workfiles/HitLocation.h"

namespace merivand {

int hitEntryIndex(std::int16_t lineNo, std::optional<std::int32_t> parsedLineNumber)
{
    if (const std::optional<std::int32_t> wide = lineNumberPast16Bits(parsedLineNumber))
        return *wide - 1;
    return static_cast<std::int16_t>(lineNo - 1);
}

void loadViewer(ProgramState& state, ListControl& list, const std::function<void(const std::string&)>& setCaption)
{
    list.clear();

    state.pointerFile.bind(state.paths.pointerFile.view());
    state.pointerFile.openForReading();
    const std::string location = state.pointerFile.readWholeLine();

    // An empty line parses nothing: ViewFile and LineNo keep the values of
    // the last parse.
    const std::optional<std::int32_t> parsedLineNumber = takeHitLocation(location, state.viewFile, state.lineNo);
    if (parsedLineNumber)
        setCaption(state.viewFile);
    state.pointerFile.close();

    // A channel bound to the empty path would read the standard input; the
    // viewer shows an empty list instead.
    if (!state.viewFile.empty()) {
        state.viewerChannel.bind(state.viewFile);
        state.viewerChannel.openForReading();
        // The lines are those of the search run that made the list, so the
        // hit's line number names the line it found.
        while (!state.viewerChannel.atEnd())
            list.add(state.viewerChannel.readLine(state.listRules));
        state.viewerChannel.close();
    }

    list.select(hitEntryIndex(state.lineNo, parsedLineNumber));
}

} // namespace merivand
