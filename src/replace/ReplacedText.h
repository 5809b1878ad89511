#pragma once

#include "replace/LineEdit.h"
#include "scan/FileEncoding.h"

#include <string>
#include <string_view>
#include <vector>

namespace merivand {

// Why a file's new bytes could not be made.
enum class TextRefusal {
    None,
    Binary,          // a file passed over as binary when searched
    UnknownEncoding, // its bytes do not read back exactly in the encoding detected
    CannotHold,      // a replacement has no form in the file's encoding
    NotAsSearched,   // an edit lies beyond its line or cuts a character: the text is not the one searched
};

struct ReplacedText {
    TextRefusal refusal = TextRefusal::None;
    FileEncoding encoding = FileEncoding::AsIs;
    std::string bytes; // the new file, when refusal is None
};

// The whole file `old` with `edits` made, in the file's own encoding
// (detected on the whole file, as [Search] DetectEncoding detects it),
// its byte-order mark and its line ends as they were: every byte outside
// the edits is kept.  The encoding is known exactly only when the text
// read from `old` is written back as the very same bytes; otherwise the
// file is refused.  A file of bytes below 0x80 alone is taken to be in
// `plainAs` (ASCII is part of both UTF-8 and Shift JIS).
ReplacedText replacedText(std::string_view old, std::vector<LineEdit> edits, FileEncoding plainAs);

// What a refusal says, in English, for messages.
const char* refusalText(TextRefusal refusal);

} // namespace merivand
