#pragma once

#include "platform/ShortString.h"

#include <cstdint>
#include <string>

namespace merivand {

class TIniFile;

// The editor settings of one launch, read anew every time.
struct EditorProfile {
    ShortString editorName;    // [Editor] EditorName: the profile's section
    ShortString editorDir;     // joined with the names below without a separator
    ShortString editorPgm;
    ShortString macroFileName; // also the value of "%MacroFile%"
    ShortString startParam;
    std::int16_t macroLines = 0;
    std::int16_t lineNoStart = 1;
};

// "C:\" stands for the root of the main drive, which is "/" here.
inline constexpr const char* kDefaultEditorDir = "/";

// Reads EditorName from [Editor], then from the section it names EditorDir,
// EditorPGM, MacroFileName, StartParam, MacroLines and LineNoStart, in this
// order; the two numbers keep their low 16 bits.
EditorProfile readEditorProfile(const TIniFile& settings);

// Where the macro file is written: EditorDir followed by MacroFileName,
// whole (each is a settings text of up to 255 bytes).
std::string macroFilePath(const EditorProfile& profile);

// The key of macro line n: "MacroOutStr[" n "]".
ShortString macroLineKey(std::int32_t n);

} // namespace merivand
