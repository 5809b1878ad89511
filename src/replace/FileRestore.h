#pragma once

#include "replace/FileIdentity.h"
#include "replace/FileRewrite.h"

#include <string>
#include <string_view>

namespace merivand {

// Puts `bytes` back as the whole of the file `name` of the folder open as
// `directoryFd`, if it is still the file `expected` (as a replace left it):
// the undo of a replace.  Refused as rewriteFile refuses (a link, several
// hard links, another user's, not regular, Changed when it is not the
// file `expected`), and written the same way: a hidden temporary beside
// it with its mode and owner, on disk, put in its place by an exchange of
// names checked after (NameExchange.h).  The folder's
// left-over temporaries are the caller's to remove first (LeftOvers.h).
RewriteOutcome restoreFile(int directoryFd, const std::string& name, const FileIdentity& expected,
    std::string_view bytes);

} // namespace merivand
