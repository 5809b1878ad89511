#pragma once

#include "platform/DetachedStart.h"
#include "platform/ShortString.h"
#include "results/SubstitutedText.h"

namespace merivand {

struct EditorProfile;

// The command line: EditorDir + EditorPGM + " " + the start parameters, cut
// at 255 bytes.
ShortString editorCommandLine(const EditorProfile& profile, const ShortString& startParameters);

// How the command line is started without a shell: the program is EditorDir
// + EditorPGM as one path; its arguments are the words of the start
// parameters as far as the command line keeps them, every inserted value
// staying inside its word; all of it in the host encoding.  The working
// directory is EditorDir when that names a directory, so that the macro
// file's bare name ("%MacroFile%") names the file just written there.
StartRequest editorStartRequest(const EditorProfile& profile, const SubstitutedText& startParameters);

} // namespace merivand
