#pragma once

#include "platform/ShortString.h"
#include "scan/SearchRules.h"
#include "settings/StartSettings.h"
#include "settings/TIniFile.h"
#include "workfiles/TextChannel.h"
#include "workfiles/WorkFilePaths.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace merivand {

class FileLines;
class LiveIndex;

// Everything that lives for the whole process and is shared between the
// windows.  Every field starts empty or zero, as at program start; a test
// builds a fresh one.
struct ProgramState {
    StartSettings start; // read once before the main window is made

    std::string settingsFileName;
    std::optional<TIniFile> settings; // set by the creation sequence, freed by exit

    WorkFilePaths paths; // empty until the creation sequence forms them
    TextChannel dataFile;
    TextChannel jointFile;
    TextChannel pointerFile;

    // The text rules of the search run that wrote DataFile and JointFile:
    // the viewer reads the hit's file by them.
    SearchRules listRules;
    // What else of that run the result list and the viewer show with
    // [View] Desktop on: the directory searched (program bytes), the search
    // string and its case rule, and whether the run was stopped.
    struct ListedRun {
        std::string directory;
        ShortString searchString;
        bool matchCase = false;
        bool stopped = false;
    } listRun;

    std::int16_t fileIndex = 0;  // search run and history walk
    std::int16_t lineNo = 0;     // last hit location parsed (viewer, editor launch)

    // Hit locations and their paths are held whole, however long.
    std::string recordBuffer;    // result list: last DataFile line or JointFile record read
    std::string editFile;        // editor launch: path of the last hit parsed
    std::string viewFile;        // viewer: path of the last hit parsed

    TextChannel macroChannel;    // editor launch: the macro file
    TextChannel viewerChannel;   // viewer: the file shown
    // viewer: the lines of the file shown last, while its list shows them
    std::weak_ptr<FileLines> viewerLines;

    // The index of the last tree searched with [Search] Index (or the
    // desktop window's 索引を使う), kept fresh while the program runs; made
    // at the first such search.
    std::shared_ptr<LiveIndex> liveIndex;
};

} // namespace merivand
