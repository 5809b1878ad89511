#pragma once

#include "platform/ShortString.h"

namespace merivand {

class TIniFile;

// The three work-file paths, formed once at start: [Install] InstallDir
// followed directly by the [UseFile] key of each, cut at 255 bytes.
struct WorkFilePaths {
    ShortString installDir;
    ShortString dataFile;
    ShortString jointFile;
    ShortString pointerFile;
};

// Reads InstallDir, then DataFile, JointFile, PointerFile, in that order.
WorkFilePaths formWorkFilePaths(const TIniFile& settings);

} // namespace merivand
