#include "viewer/ViewerLoad.h"

#include "app/ProgramState.h"
#include "platform/Activity.h"
#include "platform/CodePage.h"
#include "platform/ListControl.h"
#include "viewer/DecodedLines.h"
#include "viewer/FileLines.h"
#include "workfiles/HitLocation.h"

#include <algorithm>
#include <limits>

namespace merivand {

std::string viewingActivity()
{
    return programText("ファイルの表示");
}

int hitEntryIndex(std::int16_t lineNo, std::optional<std::int64_t> parsedLineNumber)
{
    if (const std::optional<std::int64_t> wide = lineNumberPast16Bits(parsedLineNumber))
        return static_cast<int>(std::min<std::int64_t>(*wide - 1, std::numeric_limits<int>::max()));
    return static_cast<std::int16_t>(lineNo - 1);
}

std::shared_ptr<FileLines> readFileLines(const std::string& path, const SearchRules& rules, int hitEntry,
                                         std::shared_ptr<FileLines> found)
{
    HostFile file = HostFile::openForReading(path);
    if (found && found->readsAs(file, rules))
        return found;
    auto lines = std::make_shared<FileLines>(std::move(file), rules);
    lines->start();
    lines->waitUntil([hitEntry](std::int64_t found, std::uint64_t read) {
        return read >= kLongestWaitForHit || (found > hitEntry && read >= kReadBeforeShowing);
    });
    return lines;
}

void loadViewer(ProgramState& state, ListControl& list, const std::function<void(const std::string&)>& setCaption)
{
    const Activity activity(viewingActivity());
    // Kept through the clear, for the run at activation to take up.
    const std::shared_ptr<FileLines> shown = state.viewerLines.lock();
    list.clear();

    state.pointerFile.bind(state.paths.pointerFile.view());
    state.pointerFile.openForReading();
    const std::string location = state.pointerFile.readWholeLine();

    // An empty line parses nothing: ViewFile and LineNo keep the values of
    // the last parse.
    const std::optional<std::int64_t> parsedLineNumber = takeHitLocation(location, state.viewFile, state.lineNo);
    if (parsedLineNumber)
        setCaption(state.viewFile);
    state.pointerFile.close();

    const int hitEntry = hitEntryIndex(state.lineNo, parsedLineNumber);
    // An empty path would name the standard input; the viewer shows an
    // empty list instead.  The lines are those of the search run that made
    // the list, so the hit's line number names the line it found.
    if (!state.viewFile.empty()) {
        const std::shared_ptr<FileLines> lines = readFileLines(state.viewFile, state.listRules, hitEntry, shown);
        state.viewerLines = lines;
        const FileEncoding encoding = lines->lineEncoding();
        if (isShownConverted(encoding, state.listRules.encoding))
            list.showLines(std::make_shared<DecodedLines>(lines, encoding, state.listRules.encoding));
        else
            list.showLines(lines);
    }

    list.select(hitEntry);
}

} // namespace merivand
