#pragma once

#include <optional>
#include <string>

namespace merivand {

// What the program starts with and keeps for the whole run: the keys read
// once at start beside the code page, and the directory the command line
// names.  A program without them starts as it always did.
struct StartSettings {
    // [View] Desktop: the windows behave as a desktop search tool's do
    // (Return searches, the result list's file and line columns and counts,
    // tab stops, windows whose lists grow with them, the viewer's line
    // numbers, the file-name box, the history kept across starts).
    bool desktop = false;
    // The directory given on the command line (host encoding, absolute):
    // the search window opens there instead of in DefaultDir.
    std::optional<std::string> directory;
    // With `desktop`: the file the search history is kept in from one
    // start to the next (host encoding); empty: none is kept.
    std::string historyFile;
};

// The start-up keys of the settings file at `hostSettingsFile` (host
// encoding), read as the settings object reads them; a missing file or key
// gives the default.
StartSettings readStartSettings(const std::string& hostSettingsFile);

} // namespace merivand
