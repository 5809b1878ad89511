#pragma once

#include "platform/ShortString.h"
#include "results/SubstitutedText.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace merivand {

// The placeholders of the editor profile, matched byte for byte, letter
// case included.
inline constexpr std::string_view kMacroFilePlaceholder = "%MacroFile%"; // 11 bytes
inline constexpr std::string_view kEditFilePlaceholder = "%EditFile%";   // 10 bytes
inline constexpr std::string_view kLineNoPlaceholder = "%LineNo%";       // 8 bytes

// The line number the editor is given: LineNo + LineNoStart - 1 in 16-bit
// signed arithmetic (32767 + 1 wraps to -32768).
std::int16_t editorLineNumber(std::int16_t lineNo, std::int16_t lineNoStart);

// A number in decimal: "-" for a negative one, then the digits, nothing else.
ShortString decimalText(std::int32_t number);

// StartParam with "%MacroFile%", then "%EditFile%", then "%LineNo%" replaced.
SubstitutedText substituteStartParameters(const ShortString& startParam, const ShortString& macroFileName,
                                          const ShortString& editFile, const ShortString& lineNumberText,
                                          SubstitutedText::Length length);

// A macro line with "%LineNo%", then "%EditFile%" replaced; "%MacroFile%"
// stays as written.  The line is whole: it goes to the macro file with
// every inserted value complete, however long.
std::string substituteMacroLine(const ShortString& macroLine, const ShortString& editFile,
                                const ShortString& lineNumberText);

} // namespace merivand
