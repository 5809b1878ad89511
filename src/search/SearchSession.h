#pragma once

#include "app/WindowReferences.h"
#include "platform/DirectoryList.h"
#include "platform/DriveList.h"
#include "platform/FileList.h"
#include "platform/ShortString.h"

#include <qnamespace.h>

#include <cstdint>
#include <string>
#include <vector>

namespace merivand {

class ProgressWatch;
struct ProgramState;

// What the search window works on, apart from its widgets: the program
// state, the drive, directory and file lists its controls show, the
// references to the windows the program opens, the search run going on now,
// and the history of search strings.  The window's handlers call it; it
// names no widget, so its rules are tested without one.
class SearchSession {
public:
    // `hostSettingsFile` names the settings file (host encoding) that the
    // creation sequence opens the settings object on.  `mountsPath` is the
    // mount table the drives come from.
    SearchSession(ProgramState& state, std::string hostSettingsFile, const std::string& mountsPath);
    ~SearchSession();
    SearchSession(const SearchSession&) = delete;
    SearchSession& operator=(const SearchSession&) = delete;

    ProgramState& state() const { return state_; }
    DriveList& driveList() { return drives_; }
    DirectoryList& directoryList() { return directoryList_; }
    FileList& fileList() { return fileList_; }
    // The main window lives as long as the program, so its session holds
    // the program's window references.
    WindowReferences& windows() { return windows_; }

    // The creation sequence's steps, in the order the window takes them.
    // 1, 2: the settings object on the settings file.
    void openSettings();
    // 3, 4: the start directory, when the command line or DefaultDir names
    // one: true if it did (the drive box then follows the directory list).
    // A directory named on the command line takes DefaultDir's place,
    // keeping the mask DefaultDir ends in.
    bool restoreStartDirectory();
    // 5: the file index, and the hidden file list on its first entry.
    void selectFirstFile();
    // 7 to 10: the install directory and the three work-file paths.
    void formWorkFilePaths();
    // Exit: the settings object goes before the window closes.
    void closeSettings();

    // The search run going on now, between beginRun and endRun.  Meanwhile
    // Execute, Exit and the menu's commands do nothing, and a close of the
    // window stops the run first (holdClose): endRun then says so, and the
    // caller closes the window once the run is over.
    void beginRun(ProgressWatch& watch);
    bool endRun();
    bool running() const { return run_ != nullptr; }
    // A close of the window: with a run going on, stops it and answers true
    // (the close waits for the run's end); otherwise false.
    bool holdClose();

    // The history walk, each time the focus moves into the search-string
    // box: every entry of the history is looked at in turn, the file index
    // counting them; true when none holds `text`, which then becomes the
    // last entry.  `entries` are the history's bytes, in the box's order.
    bool walkHistory(const std::vector<ShortString>& entries, const ShortString& text);

    // The file list's mask becomes `mask` (the file-name box), its names
    // read anew with the first selected; the same mask changes nothing.
    void setMask(const std::string& mask);

    // With the desktop behaviour, the search strings kept from the last
    // start, oldest first, and the history to keep for the next (nothing
    // without it).
    std::vector<std::string> keptSearchStrings() const;
    void keepSearchStrings(const std::vector<std::string>& entries) const;

    // Why the focus last came into the search-string box.  Entered by Tab
    // or Shift+Tab, the box selects its whole text, as edit boxes do.
    void noteSearchBoxFocus(Qt::FocusReason reason) { searchBoxFocusReason_ = reason; }
    bool selectsWholeSearchText() const;

private:
    ProgramState& state_;
    std::string hostSettingsFile_;
    DriveList drives_;
    DirectoryList directoryList_;
    FileList fileList_;
    WindowReferences windows_;
    ProgressWatch* run_ = nullptr; // the run going on now
    bool closeAfterRun_ = false;   // the window was closed while it went
    Qt::FocusReason searchBoxFocusReason_ = Qt::OtherFocusReason;
};

} // namespace merivand
