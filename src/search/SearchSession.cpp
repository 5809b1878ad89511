/*
 * Carries the search window's state from start to exit, mostly by passing values between the
 * program state, the settings object and the lists. openSettings has to come first, because
 * restoreStartDirectory and formWorkFilePaths dereference the settings object, and closeSettings
 * ends that period. A run is bracketed by beginRun and endRun, and a close asked for in between is
 * only remembered until endRun reports it.
 */
#include "search/SearchSession.h"

#include "app/ProgramState.h"
#include "platform/CodePage.h"
#include "search/ProgressWatch.h"
#include "search/SearchHistoryFile.h"
#include "search/StartDirectory.h"
#include "settings/TIniFile.h"
#include "workfiles/WorkFilePaths.h"

#include <utility>

namespace merivand {

SearchSession::SearchSession(ProgramState& state, std::string hostSettingsFile, const std::string& mountsPath)
    : state_(state),
      hostSettingsFile_(std::move(hostSettingsFile)),
      drives_(mountsPath),
      directoryList_(drives_)
{
    // Linked here and not in the initializer list, since fileList_ is declared after
    // directoryList_ and is constructed later.
    directoryList_.setFileList(&fileList_);
}

// Members go in reverse order, fileList_ before directoryList_, so the link is cut while both
// still exist.
SearchSession::~SearchSession()
{
    directoryList_.setFileList(nullptr);
}

void SearchSession::openSettings()
{
    // The host takes a path of any length, so the name is not cut.  It is
    // read by its host name, which a path without a form in the code page
    // keeps.
    state_.settingsFileName = programPathBytes(hostSettingsFile_);
    state_.settings.emplace(state_.settingsFileName, hostSettingsFile_);
}

bool SearchSession::restoreStartDirectory()
{
    // "Error" doubles as the mark for a missing entry, so a DefaultDir that literally reads
    // "Error" also counts as none.
    const ShortString defaultDir = state_.settings->readString("Default", "DefaultDir", "Error");
    std::string start;
    if (state_.start.directory)
        start = startDirectoryText(defaultDir.view(), programPathBytes(*state_.start.directory));
    else if (defaultDir == std::string_view("Error"))
        return false;
    else
        start = defaultDir.bytes();
    directoryList_.setDirectory(start);
    fileList_.applyPath(start);
    return true;
}

void SearchSession::setMask(const std::string& mask)
{
    if (mask == fileList_.mask())
        return;
    fileList_.setMask(mask);
    fileList_.select(0);
}

std::vector<std::string> SearchSession::keptSearchStrings() const
{
    return state_.start.desktop ? readSearchHistory(state_.start.historyFile) : std::vector<std::string>{};
}

void SearchSession::keepSearchStrings(const std::vector<std::string>& entries) const
{
    if (state_.start.desktop)
        writeSearchHistory(state_.start.historyFile, entries);
}

void SearchSession::selectFirstFile()
{
    state_.fileIndex = 0;
    fileList_.select(0);
}

void SearchSession::formWorkFilePaths()
{
    state_.paths = merivand::formWorkFilePaths(*state_.settings);
}

void SearchSession::closeSettings()
{
    state_.settings.reset();
}

void SearchSession::beginRun(ProgressWatch& watch)
{
    run_ = &watch;
    closeAfterRun_ = false;
}

bool SearchSession::endRun()
{
    run_ = nullptr;
    // Reading the flag also clears it, so one held close is reported once.
    return std::exchange(closeAfterRun_, false);
}

bool SearchSession::holdClose()
{
    if (!run_)
        return false;
    run_->stop();
    closeAfterRun_ = true;
    return true;
}

bool SearchSession::walkHistory(const std::vector<ShortString>& entries, const ShortString& text)
{
    // The count is the 16-bit file index: the walk ends where it would
    // pass 32767.
    bool found = false;
    state_.fileIndex = 0;
    while (state_.fileIndex >= 0 && static_cast<std::size_t>(state_.fileIndex) < entries.size()) {
        if (entries[static_cast<std::size_t>(state_.fileIndex)] == text)
            found = true;
        // A match does not end the walk, so three entries leave the index at 3 wherever the text
        // was found. After 32767 the cast gives -32768, which fails the loop's first test before
        // it can index entries.
        state_.fileIndex = static_cast<std::int16_t>(state_.fileIndex + 1);
    }
    return !found;
}

bool SearchSession::selectsWholeSearchText() const
{
    return searchBoxFocusReason_ == Qt::TabFocusReason || searchBoxFocusReason_ == Qt::BacktabFocusReason;
}

} // namespace merivand
