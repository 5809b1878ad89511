#include "results/Placeholders.h"
#include "results/SubstitutedText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace merivand {
namespace {

using Ranges = std::vector<LiteralRange>;

std::string repeat(char byte, std::size_t count)
{
    return std::string(count, byte);
}

TEST(EditorLaunchSubstitution, ReplacesTheFirstOccurrenceAndTracksTheValue)
{
    struct Case {
        std::string name;
        std::string text;
        std::string_view placeholder;
        std::string value;
        std::string expectedText;
        Ranges expectedRanges;
    };
    const std::string path20 = "/abcdefghijklmnopqrs";
    const Case cases[] = {
        {"plain", "a%EditFile%b", "%EditFile%", "/x y", "a/x yb", {{1, 5}}},
        {"absent", "a%editfile%b", "%EditFile%", "/x", "a%editfile%b", {}},
        {"twice", "%LineNo%,%LineNo%", "%LineNo%", "7", "7,%LineNo%", {{0, 1}}},
        {"empty value", "-x %EditFile% -y", "%EditFile%", "", "-x  -y", {{3, 3}}},
        // The value holds the placeholder: it is inserted as it is, and the
        // template's own placeholder goes.
        {"value holds it", "a%EditFile%b", "%EditFile%", "%EditFile%", "a%EditFile%b", {{1, 11}}},
        // Template bytes and a value's bytes never form a placeholder.
        {"joined", "%Edit%EditFile%", "%EditFile%", "File%x", "%EditFile%x", {{5, 11}}},
        // 250 bytes ending in the placeholder and a 20-byte path: 270 bytes
        // cut to 255, the placeholder is gone, nothing is deleted.
        {"250-byte cut", repeat('p', 240) + "%EditFile%", "%EditFile%", path20,
         repeat('p', 240) + path20.substr(0, 15), {{240, 255}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SubstitutedText text(c.text, SubstitutedText::Length::ShortString);
        text.replaceFirst(c.placeholder, c.value);
        EXPECT_EQ(text.text(), c.expectedText);
        EXPECT_EQ(text.insertedRanges(), c.expectedRanges);
    }
}

TEST(EditorLaunchSubstitution, RangesFollowLaterInsertionsAndCuts)
{
    // A placeholder inside an earlier value is never replaced.
    SubstitutedText nested("-S %MacroFile% %EditFile%", SubstitutedText::Length::ShortString);
    nested.replaceFirst("%MacroFile%", "m%EditFile%.vim");
    nested.replaceFirst("%EditFile%", "/x");
    EXPECT_EQ(nested.text(), "-S m%EditFile%.vim /x");
    EXPECT_EQ(nested.insertedRanges(), (Ranges{{3, 18}, {19, 21}}));

    // An earlier value pushed behind the 255-byte cut is gone with it.
    SubstitutedText pushed("%EditFile% " + repeat('q', 230) + "%MacroFile%", SubstitutedText::Length::ShortString);
    pushed.replaceFirst("%MacroFile%", "mm");
    EXPECT_EQ(pushed.insertedRanges(), (Ranges{{241, 243}}));
    pushed.replaceFirst("%EditFile%", repeat('v', 20));
    EXPECT_EQ(pushed.text(), repeat('v', 20) + " " + repeat('q', 224));
    EXPECT_EQ(pushed.insertedRanges(), (Ranges{{0, 20}}));
}

// With no cut the same rule keeps every byte: both values stay whole and
// each range covers its value.
TEST(EditorLaunchSubstitution, AWholeTextKeepsEveryValuePast255Bytes)
{
    SubstitutedText whole("%EditFile% " + repeat('q', 230) + "%MacroFile%", SubstitutedText::Length::Whole);
    whole.replaceFirst("%MacroFile%", "mm");
    whole.replaceFirst("%EditFile%", repeat('v', 20));
    EXPECT_EQ(whole.text(), repeat('v', 20) + " " + repeat('q', 230) + "mm");
    EXPECT_EQ(whole.insertedRanges(), (Ranges{{251, 253}, {0, 20}}));

    SubstitutedText pastTheCut(repeat('p', 240) + "%EditFile% -x", SubstitutedText::Length::Whole);
    pastTheCut.replaceFirst("%EditFile%", repeat('f', 200));
    EXPECT_EQ(pastTheCut.text(), repeat('p', 240) + repeat('f', 200) + " -x");
    EXPECT_EQ(pastTheCut.insertedRanges(), (Ranges{{240, 440}}));
}

TEST(EditorLaunchLineNumber, IsLineNoPlusLineNoStartMinusOneIn16Bits)
{
    struct Case {
        std::int16_t lineNo;
        std::int16_t lineNoStart;
        std::string expected;
    };
    const Case cases[] = {
        {7, 1, "7"},        {7, 0, "6"},        {7, 10, "16"},  {32767, 2, "-32768"},
        {-32768, 0, "32767"}, {0, 1, "0"},       {0, 0, "-1"},   {1, -5, "-5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lineNo) + " from " + std::to_string(c.lineNoStart));
        EXPECT_EQ(decimalText(editorLineNumber(c.lineNo, c.lineNoStart)).bytes(), c.expected);
    }
}

TEST(EditorLaunchPlaceholders, StartParametersReplaceMacroFileThenEditFileThenLineNo)
{
    struct Case {
        std::string startParam;
        std::string macroFileName;
        std::string editFile;
        std::string expected;
    };
    const Case cases[] = {
        {"-m%MacroFile% %EditFile%", "JUMP.MAC", "/DOC/A.TXT", "-mJUMP.MAC /DOC/A.TXT"},
        {"%LineNo% %EditFile% %MacroFile%", "m", "/f", "7 /f m"},
        {"%editfile% %LINENO% %macrofile%", "m", "/f", "%editfile% %LINENO% %macrofile%"},
        {"no placeholders", "m", "/f", "no placeholders"},
        {"", "m", "/f", ""},
        // No search runs over the values inserted before it.
        {"%MacroFile%", "%EditFile%.mac", "/f", "%EditFile%.mac"},
        {"%EditFile% %LineNo%", "m", "/a%LineNo%b", "/a%LineNo%b 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startParam);
        EXPECT_EQ(substituteStartParameters(ShortString(c.startParam), ShortString(c.macroFileName),
                                            c.editFile, ShortString("7"),
                                            SubstitutedText::Length::ShortString)
                      .text(),
                  c.expected);
    }
}

// A file name that holds a placeholder, or a part of one that would make
// one with the template's bytes around it, reaches the editor and the
// macro as it is named, in the start parameters (whole and as the logged
// short string) and in a macro line: every placeholder is replaced in one
// pass over the template, never in the text a value put there.
TEST(EditorLaunchPlaceholders, PlaceholdersInsideAFileNameStayAsTheyAre)
{
    const std::vector<std::string> names = {
        "/d/q'%LineNo%.txt", "/d/%EditFile%", "/d/%MacroFile%.c", "/d/LineNo%", "/d/%Line", "/d/%%LineNo%%",
    };
    // Each template with "@" where the file name goes, as the start
    // parameters and as a macro line give it.
    struct Template {
        std::string text;
        std::string start;
        std::string macro;
    };
    const Template templates[] = {
        {"%EditFile% +%LineNo%", "@ +7", "@ +7"},
        {"+%LineNo% %EditFile% -S %MacroFile%", "+7 @ -S m.vim", "+7 @ -S %MacroFile%"},
        {"-S %MacroFile% %EditFile%%LineNo%", "-S m.vim @7", "-S %MacroFile% @7"},
        {"%Line%EditFile%No%", "%Line@No%", "%Line@No%"},
    };
    const auto withName = [](std::string text, const std::string& name) {
        return text.replace(text.find('@'), 1, name);
    };
    for (const std::string& name : names) {
        for (const Template& t : templates) {
            SCOPED_TRACE(name + " in " + t.text);
            for (const auto length : {SubstitutedText::Length::Whole, SubstitutedText::Length::ShortString}) {
                EXPECT_EQ(substituteStartParameters(ShortString(t.text), ShortString("m.vim"), name, ShortString("7"),
                                                    length)
                              .text(),
                          withName(t.start, name));
            }
            EXPECT_EQ(substituteMacroLine(ShortString(t.text), name, ShortString("7")), withName(t.macro, name));
        }
    }
}

TEST(EditorLaunchPlaceholders, MacroLinesReplaceLineNoThenEditFileAndKeepMacroFile)
{
    struct Case {
        std::string line;
        std::string editFile;
        std::string expected;
    };
    const Case cases[] = {
        {"open %EditFile%", "/DOC/A.TXT", "open /DOC/A.TXT"},
        {"goto %LineNo%", "/f", "goto 7"},
        {"source %MacroFile%", "/f", "source %MacroFile%"},
        {"%LineNo%,%LineNo%", "/f", "7,%LineNo%"},
        {"%EditFile% %LineNo%", "/a%LineNo%", "/a%LineNo% 7"}, // line number first
        {"%lineno% %Editfile%", "/f", "%lineno% %Editfile%"},
        // The line goes to the macro file whole, past 255 bytes.
        {"edit %EditFile% | %LineNo%", "/" + repeat('f', 250), "edit /" + repeat('f', 250) + " | 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(substituteMacroLine(ShortString(c.line), c.editFile, ShortString("7")), c.expected);
    }
}

} // namespace
} // namespace merivand
