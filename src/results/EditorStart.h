#pragma once

#include "platform/DetachedStart.h"
#include "platform/ShortString.h"

namespace merivand {

struct EditorProfile;

// The command line: EditorDir + EditorPGM + " " + the start parameters, cut
// at 255 bytes.
ShortString editorCommandLine(const EditorProfile& profile, const ShortString& startParameters);

// How the editor is started without a shell: the program is EditorDir +
// EditorPGM as one path; its arguments are the words of the start
// parameters with the placeholders replaced, every inserted value whole and
// inside its word; all of it in the host encoding.  None of it is cut at 255
// bytes: only the command line kept with it for logs is.  The working
// directory is EditorDir when that names a directory, so that the macro
// file's bare name ("%MacroFile%") names the file just written there.
StartRequest editorStartRequest(const EditorProfile& profile, std::string_view editFile,
                                const ShortString& lineNumberText);

} // namespace merivand
