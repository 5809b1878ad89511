#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace merivand {

// One replacement in a file: the bytes [begin, end) of line `lineNumber`
// (1-based; a line ends at CR LF, CR or LF) become `text`.  Offsets and
// text are UTF-8, the file's text read in its own encoding (as the scan
// hands on a hit line of a file read in its own encoding with UTF-8 as the
// program's code page).
struct LineEdit {
    std::int64_t lineNumber = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
    std::string text;
    // The whole line as it was searched, when known: the file is not
    // written when its line reads otherwise now.
    std::string searchedLine;
};

} // namespace merivand
