#pragma once

#include "scan/SearchRules.h"

namespace merivand {

class TIniFile;

// Reads the [Search] rules: the switches (AnyLineEnd, WholeLine,
// WholeCharacters, Subfolders, DetectEncoding, SkipBinary, Regex,
// WholeWord) with the settings object's boolean read, each false by
// default, and what is left out (readLeaveOutRules).
SearchRules readSearchRules(const TIniFile& settings);

// Reads [Search] Exclude, MaxFileSize, ModifiedAfter and ModifiedBefore as
// texts (empty by default) and IgnoreFiles and Hidden as switches (off by
// default); their values are read as the run starts (exclude/LeaveOut.h).
LeaveOutRules readLeaveOutRules(const TIniFile& settings);

} // namespace merivand
