/*
 * Works out the line number for the editor and fills the profile's placeholders through
 * SubstitutedText, which replaces the first occurrence of each and does not search inserted
 * values.
 */
#include "results/Placeholders.h"

#include "platform/StrToInt.h"
#include "workfiles/HitLocation.h"

#include <string>

namespace merivand {

std::int64_t editorLineNumber(std::int16_t lineNo, std::int16_t lineNoStart, std::optional<std::int64_t> parsedLineNumber)
{
    if (const std::optional<std::int64_t> wide = lineNumberPast16Bits(parsedLineNumber))
        return *wide + lineNoStart - 1;
    return low16(std::int32_t{lineNo} + lineNoStart - 1);
}

ShortString decimalText(std::int64_t number)
{
    return ShortString(std::to_string(number));
}

SubstitutedText substituteStartParameters(const ShortString& startParam, const ShortString& macroFileName,
                                          std::string_view editFile, const ShortString& lineNumberText,
                                          SubstitutedText::Length length)
{
    // With the short length, an insertion can push later template text past the cut, and a
    // placeholder lost there is no longer replaced, so the order of these calls shapes the result.
    SubstitutedText text(startParam.view(), length);
    text.replaceFirst(kMacroFilePlaceholder, macroFileName.view());
    text.replaceFirst(kEditFilePlaceholder, editFile);
    text.replaceFirst(kLineNoPlaceholder, lineNumberText.view());
    return text;
}

std::string substituteMacroLine(const ShortString& macroLine, std::string_view editFile,
                                const ShortString& lineNumberText)
{
    SubstitutedText text(macroLine.view(), SubstitutedText::Length::Whole);
    text.replaceFirst(kLineNoPlaceholder, lineNumberText.view());
    text.replaceFirst(kEditFilePlaceholder, editFile);
    return text.text();
}

} // namespace merivand
