// The editor launch's placeholders, command line and argument split.  The
// input gives, each as a length byte and that many bytes: the StartParam
// template, the file name put in for "%EditFile%", the macro file name put
// in for "%MacroFile%", EditorDir, EditorPGM; then two bytes each of LineNo
// and LineNoStart; the rest is a macro line.
//
// Properties: the start parameters are what the substitution rule gives on
// plain strings, cut at 255 bytes for the command line and whole for the
// editor; the command line is the program, a space and the cut start
// parameters, cut at 255 bytes; each inserted value lies whole inside one
// of the editor's words; and an inserted value without "%"
// (so without a placeholder of its own) never changes the number of
// arguments compared with a harmless value of the same length, whatever
// bytes it holds: spaces, quotes, "$", backticks, NUL, newlines, dashes.

#include "FuzzCheck.h"

#include "platform/ArgumentSplit.h"
#include "results/EditorProfile.h"
#include "results/EditorStart.h"
#include "results/Placeholders.h"
#include "results/SubstitutedText.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

using merivand::ShortString;

// The substitution rule on a plain string: insert the value in front of the
// first occurrence, cut at `limit` bytes, find the placeholder again from the
// start and delete it there, unless the cut took it away.
std::string substituted(std::string text, std::string_view placeholder, std::string_view value,
                        std::size_t limit = 255)
{
    std::size_t at = text.find(placeholder);
    if (at == std::string::npos)
        return text;
    text.insert(at, value);
    if (text.size() > limit)
        text.resize(limit);
    at = text.find(placeholder);
    if (at != std::string::npos)
        text.erase(at, placeholder.size());
    return text;
}

std::int16_t takeInt16(std::string_view& input)
{
    std::uint16_t bits = 0;
    for (int i = 0; i < 2 && !input.empty(); ++i) {
        bits = static_cast<std::uint16_t>((bits << 8) | static_cast<unsigned char>(input.front()));
        input.remove_prefix(1);
    }
    return static_cast<std::int16_t>(bits);
}

struct Launch {
    merivand::SubstitutedText startParameters; // cut at 255 bytes
    merivand::SubstitutedText wholeParameters;
    merivand::StartRequest request;
};

Launch launch(const merivand::EditorProfile& profile, std::string_view editFile, const ShortString& lineText)
{
    const auto parameters = [&](merivand::SubstitutedText::Length length) {
        return merivand::substituteStartParameters(profile.startParam, profile.macroFileName, editFile, lineText,
                                                   length);
    };
    Launch result;
    result.startParameters = parameters(merivand::SubstitutedText::Length::ShortString);
    result.wholeParameters = parameters(merivand::SubstitutedText::Length::Whole);
    result.request = merivand::editorStartRequest(profile, editFile, lineText);
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    merivand::EditorProfile profile;
    profile.startParam = ShortString(merivand::fuzz::takePiece(input, 255));
    const std::string editFile(merivand::fuzz::takePiece(input, 255));
    profile.macroFileName = ShortString(merivand::fuzz::takePiece(input, 80));
    // The program is written to a directory that cannot exist, so that the
    // working-directory test of the start never finds one.
    profile.editorDir = ShortString("/nonexistent-merivand/") + merivand::fuzz::takePiece(input, 40);
    profile.editorPgm = ShortString(merivand::fuzz::takePiece(input, 40));
    const std::int16_t lineNo = takeInt16(input);
    profile.lineNoStart = takeInt16(input);
    const ShortString macroLine(input);

    const ShortString lineText =
        merivand::decimalText(merivand::editorLineNumber(lineNo, profile.lineNoStart));
    FUZZ_REQUIRE(std::stoi(lineText.bytes()) == static_cast<std::int16_t>(lineNo + profile.lineNoStart - 1));

    const Launch real = launch(profile, editFile, lineText);
    const std::string& parameters = real.startParameters.text();
    const std::string& wholeParameters = real.wholeParameters.text();

    const auto expectedParameters = [&](std::size_t limit) {
        std::string expected = profile.startParam.bytes();
        expected = substituted(expected, "%MacroFile%", profile.macroFileName.view(), limit);
        expected = substituted(expected, "%EditFile%", editFile, limit);
        return substituted(expected, "%LineNo%", lineText.view(), limit);
    };
    FUZZ_REQUIRE(parameters == expectedParameters(255));
    FUZZ_REQUIRE(wholeParameters == expectedParameters(std::string::npos));

    for (const merivand::SubstitutedText* text : {&real.startParameters, &real.wholeParameters}) {
        for (const merivand::LiteralRange& range : text->insertedRanges())
            FUZZ_REQUIRE(range.begin <= range.end && range.end <= text->text().size());
    }

    const std::string program = profile.editorDir.bytes() + profile.editorPgm.bytes();
    const std::string commandLine = program + " " + parameters;
    FUZZ_REQUIRE(real.request.commandLine == commandLine.substr(0, 255));
    FUZZ_REQUIRE(merivand::editorCommandLine(profile, ShortString(parameters)).bytes() == commandLine.substr(0, 255));

    // Each inserted value lies whole inside one of the words the start is
    // given (before the host conversion).
    const std::vector<std::string> words = merivand::splitArguments(wholeParameters, real.wholeParameters.insertedRanges());
    FUZZ_REQUIRE(words.size() == real.request.arguments.size());
    for (const merivand::LiteralRange& range : real.wholeParameters.insertedRanges()) {
        const std::string_view value = std::string_view(wholeParameters).substr(range.begin, range.end - range.begin);
        bool inOneWord = false;
        for (const std::string& word : words)
            inOneWord = inOneWord || word.find(value) != std::string::npos;
        FUZZ_REQUIRE(inOneWord);
    }

    // The same template with harmless values of the same lengths gives as
    // many arguments.
    const bool hasPlaceholderByte = editFile.find('%') != std::string::npos
        || profile.macroFileName.view().find('%') != std::string_view::npos;
    if (!hasPlaceholderByte) {
        merivand::EditorProfile harmlessProfile = profile;
        harmlessProfile.macroFileName = ShortString(std::string(profile.macroFileName.size(), 'x'));
        const std::string harmlessFile(editFile.size(), 'x');
        const Launch harmless = launch(harmlessProfile, harmlessFile, lineText);
        FUZZ_REQUIRE(harmless.wholeParameters.text().size() == wholeParameters.size());
        FUZZ_REQUIRE(harmless.request.arguments.size() == real.request.arguments.size());
    }

    // A macro line: "%LineNo%" then "%EditFile%"; "%MacroFile%" stays.
    const std::string macro = merivand::substituteMacroLine(macroLine, editFile, lineText);
    std::string expectedMacro = substituted(macroLine.bytes(), "%LineNo%", lineText.view(), std::string::npos);
    expectedMacro = substituted(expectedMacro, "%EditFile%", editFile, std::string::npos);
    FUZZ_REQUIRE(macro == expectedMacro);
    return 0;
}
