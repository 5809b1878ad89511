#pragma once

#include "platform/ShortString.h"
#include "results/SubstitutedText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace merivand {

// The placeholders of the editor profile, matched byte for byte, letter
// case included.
inline constexpr std::string_view kMacroFilePlaceholder = "%MacroFile%"; // 11 bytes
inline constexpr std::string_view kEditFilePlaceholder = "%EditFile%";   // 10 bytes
inline constexpr std::string_view kLineNoPlaceholder = "%LineNo%";       // 8 bytes

// The line number the editor is given: LineNo + LineNoStart - 1 in 16-bit
// signed arithmetic (32767 + 1 wraps to -32768), except that a line number
// parsed beyond the 16-bit range, which the search run writes for hits past
// line 32,767, is shifted as it is: the editor lands on the line the viewer
// selects for the same hit.
std::int64_t editorLineNumber(std::int16_t lineNo, std::int16_t lineNoStart,
                              std::optional<std::int64_t> parsedLineNumber = std::nullopt);

// A number in decimal: "-" for a negative one, then the digits, nothing else.
ShortString decimalText(std::int64_t number);

// StartParam with "%MacroFile%", "%EditFile%" and "%LineNo%" replaced, the
// first occurrence of each in the template; a placeholder in a value (a
// file named "%LineNo%.txt") stays as it is.
SubstitutedText substituteStartParameters(const ShortString& startParam, const ShortString& macroFileName,
                                          std::string_view editFile, const ShortString& lineNumberText,
                                          SubstitutedText::Length length);

// A macro line with "%LineNo%" and "%EditFile%" replaced as the start
// parameters are; "%MacroFile%" stays as written.  The line is whole: it goes to the macro file with
// every inserted value complete, however long.
std::string substituteMacroLine(const ShortString& macroLine, std::string_view editFile,
                                const ShortString& lineNumberText);

} // namespace merivand
