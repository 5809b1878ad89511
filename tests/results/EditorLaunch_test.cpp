/*
 * Drives launchEditor from a hit record and a written profile to the two things it produces: the
 * macro file on disk and the start request caught by the fixture. On the way the record is parsed
 * into state.editFile and state.lineNo, which outlive the launch and are reused when the next
 * record is empty. The tests also fix the order of the steps (parse, macro file, start), so a
 * failure in one leaves the later ones undone. Arguments and macro lines stay whole, while the
 * command line text is cut at 255 bytes.
 */
#include "results/EditorLaunch.h"

#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "results/EditorLaunchFixture.h"
#include "results/EditorProfile.h"
#include "results/EditorStart.h"
#include "settings/TIniFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace merivand {
namespace {

using Words = std::vector<std::string>;
using test::fileExists;
using test::readFile;
using test::writeFile;

class EditorLaunch : public test::EditorLaunchFixture {};

TEST_F(EditorLaunch, WorkedExampleGivesItsMacroFileAndCommandLine)
{
    // With LineNoStart 1 the line is 7 + 1 - 1 = 7. The start parameters take the bare macro file
    // name and the path; the two templates become one CRLF-ended line each.
    writeProfile({{"StartParam", "-m%MacroFile% %EditFile%"},
                  {"MacroLines", "2"},
                  {"LineNoStart", "1"},
                  {"MacroOutStr[1]", "open %EditFile%"},
                  {"MacroOutStr[2]", "goto %LineNo%"}});
    state.recordBuffer = "/DOC/A.TXT,7";

    launchEditor(state);

    EXPECT_EQ(state.editFile, "/DOC/A.TXT");
    EXPECT_EQ(state.lineNo, 7);
    EXPECT_EQ(readFile(macroPath()), "open /DOC/A.TXT\r\ngoto 7\r\n");
    const StartRequest& start = onlyStart();
    EXPECT_EQ(start.commandLine, editorDir() + "EDIT.EXE -mJUMP.MAC /DOC/A.TXT");
    EXPECT_EQ(start.program, editorDir() + "EDIT.EXE");
    EXPECT_EQ(start.arguments, (Words{"-mJUMP.MAC", "/DOC/A.TXT"}));
    EXPECT_EQ(start.workingDirectory, editorDir()); // where "JUMP.MAC" alone names the macro file
}

TEST_F(EditorLaunch, WithoutAnyProfileKeyTheDefaultsFlowOn)
{
    // No [Editor] EditorName and no section "Error": every profile key takes
    // its default, EditorDir the root "/".  (The launch itself
    // would now write the macro file /Error, so only its parts run.)
    writeFile(state.settingsFileName, "[Editor]\r\nEditorUse=1\r\n");
    const EditorProfile profile = readEditorProfile(*state.settings);

    EXPECT_EQ(profile.editorName.bytes(), "Error");
    EXPECT_EQ(profile.editorDir.bytes(), "/");
    EXPECT_EQ(profile.editorPgm.bytes(), "");
    EXPECT_EQ(profile.macroFileName.bytes(), "Error");
    EXPECT_EQ(profile.startParam.bytes(), "");
    EXPECT_EQ(profile.macroLines, 0);
    EXPECT_EQ(profile.lineNoStart, 1);
    // The command line joins EditorDir "/", an empty program name, one blank and empty parameters,
    // which gives "/ "; the blank is there even with nothing after it.
    const StartRequest start = editorStartRequest(profile, "", ShortString("0"));
    EXPECT_EQ(start.commandLine, "/ ");
    EXPECT_EQ(start.program, "/");
    EXPECT_TRUE(start.arguments.empty());
}

TEST_F(EditorLaunch, AMissingEditorNameSelectsTheSectionNamedError)
{
    // The section named Error is read like a chosen profile, so its keys win over the defaults.
    // MacroLines is absent, yet the macro file M is still created.
    writeFile(state.settingsFileName, "[Editor]\r\nEditorUse=1\r\n[Error]\r\nEditorDir=" + editorDir() +
                                          "\r\nEditorPGM=E\r\nMacroFileName=M\r\nStartParam=%MacroFile%\r\n");
    state.recordBuffer = "/f.txt,1";

    launchEditor(state);

    EXPECT_EQ(onlyStart().commandLine, editorDir() + "E M");
    EXPECT_TRUE(fileExists(editorDir() + "M"));
}

TEST_F(EditorLaunch, LineNoStartShiftsTheEditorLine)
{
    struct Case {
        std::optional<std::string> lineNoStart;
        std::string lineText;
        std::string expected;
    };
    // The editor line is the hit line plus LineNoStart minus 1, so 7 with 10 gives 16 and 1 with
    // -1 gives -1. A hit line that fits 16 bits is also computed in 16 bits: 32767 + 2 - 1 wraps
    // to -32768. One step further, 32768 + 2 - 1 gives 32769 unwrapped. The last case passes the
    // signed 32-bit range as well. A missing or unreadable LineNoStart counts as 1.
    const Case cases[] = {
        {"1", "7", "7"},         {"0", "7", "6"},       {"10", "7", "16"},  {"2", "32767", "-32768"},
        {std::nullopt, "7", "7"}, {"abc", "7", "7"},     {"65536", "7", "6"}, // low 16 bits of 65536: 0
        {"-1", "1", "-1"},
        // Past the 16-bit range (hits past line 32,767): the editor lands on
        // the line the viewer selects, not on the low 16 bits.
        {"1", "40000", "40000"}, {"1", "70000", "70000"}, {"0", "70000", "69999"}, {"2", "32768", "32769"},
        {"2", "2147483647", "2147483648"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineNoStart.value_or("(missing)") + " / " + c.lineText);
        starts.clear();
        writeProfile({{"StartParam", "-l %LineNo%"},
                      {"LineNoStart", c.lineNoStart},
                      {"MacroLines", "1"},
                      {"MacroOutStr[1]", "goto %LineNo%"}});
        state.recordBuffer = "/f.txt," + c.lineText;

        launchEditor(state);

        EXPECT_EQ(readFile(macroPath()), "goto " + c.expected + "\r\n");
        EXPECT_EQ(onlyStart().arguments, (Words{"-l", c.expected}));
    }
}

TEST_F(EditorLaunch, ReplacesOnlyTheFirstOccurrenceInItsOwnLetterCase)
{
    writeProfile({{"StartParam", "%LineNo%,%LineNo% %editfile% %MACROFILE% %EditFile%"},
                  {"MacroLines", "3"},
                  {"MacroOutStr[1]", "%MacroFile%"},
                  {"MacroOutStr[2]", "%LineNo% %LineNo% %lineno%"},
                  {"MacroOutStr[3]", "%EditFile%%EditFile%"}});
    state.recordBuffer = "/f.txt,7";

    launchEditor(state);

    // The second %LineNo% and the placeholders in another letter case go to the editor as literal
    // text.
    EXPECT_EQ(onlyStart().commandLine, editorDir() + "EDIT.EXE 7,%LineNo% %editfile% %MACROFILE% /f.txt");
    // Macro lines do not know %MacroFile%, so it stays. Each line is substituted on its own, which
    // is why %LineNo% is replaced in the second line and %EditFile% in the third.
    EXPECT_EQ(readFile(macroPath()), "%MacroFile%\r\n7 %LineNo% %lineno%\r\n/f.txt%EditFile%\r\n");
}

TEST_F(EditorLaunch, StartParamWithoutPlaceholdersOrEmptyIsUsedAsItIs)
{
    struct Case {
        std::optional<std::string> startParam;
        std::string commandTail;
        Words arguments;
    };
    // Single and double quotes group words and vanish from the arguments, but the command line
    // keeps them. An empty or missing StartParam leaves the joining blank at the end of the
    // command line and gives no argument at all.
    const Case cases[] = {
        {"-a 'b c' \"d\"", " -a 'b c' \"d\"", {"-a", "b c", "d"}},
        {"", " ", {}},
        {std::nullopt, " ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startParam.value_or("(missing)"));
        starts.clear();
        writeProfile({{"StartParam", c.startParam}});
        state.recordBuffer = "/f.txt,7";

        launchEditor(state);

        EXPECT_EQ(onlyStart().commandLine, editorDir() + "EDIT.EXE" + c.commandTail);
        EXPECT_EQ(onlyStart().arguments, c.arguments);
    }
}

TEST_F(EditorLaunch, MacroLinesBelowOneCreateAnEmptyMacroFile)
{
    // 99999 is above one as written, but its low 16 bits are 34463, which is -31073 as a signed
    // number. "16abc" does not convert and counts as no lines rather than 16.
    const std::optional<std::string> counts[] = {"0", "-1", std::nullopt, "99999", "16abc"};
    for (const auto& count : counts) {
        SCOPED_TRACE(count.value_or("(missing)"));
        starts.clear();
        // Old content makes the truncation visible; without it an untouched file could pass for an
        // empty one.
        writeFile(macroPath(), "left from last time\r\n");
        writeProfile({{"MacroLines", count}, {"MacroOutStr[1]", "never written"}});
        state.recordBuffer = "/f.txt,7";

        launchEditor(state);

        EXPECT_EQ(readFile(macroPath()), ""); // truncated, nothing written
        EXPECT_EQ(starts.size(), 1u);
    }
}

TEST_F(EditorLaunch, MissingMacroLineKeyWritesAnEmptyLine)
{
    writeProfile({{"MacroLines", "3"}, {"MacroOutStr[1]", "a"}, {"MacroOutStr[3]", "c"}});
    state.recordBuffer = "/f.txt,7";

    launchEditor(state);

    EXPECT_EQ(readFile(macroPath()), "a\r\n\r\nc\r\n");
}

TEST_F(EditorLaunch, MacroFileBytesAreWrittenUnconverted)
{
    // Shift JIS bytes in a template and in the path reach the macro file as
    // they are; only the editor's arguments go to the host encoding.
    writeProfile({{"StartParam", "%EditFile%"}, {"MacroLines", "1"}, {"MacroOutStr[1]", "\x95\xd2\x8f\x57 %EditFile%"}});
    state.recordBuffer = "/\x82\xa0.txt,1";

    launchEditor(state);

    EXPECT_EQ(readFile(macroPath()), "\x95\xd2\x8f\x57 /\x82\xa0.txt\r\n");
    // The path's bytes 82 a0 arrive as e3 81 82 in the argument, while the command line below
    // keeps them as they were.
    EXPECT_EQ(onlyStart().arguments, (Words{"/\xe3\x81\x82.txt"}));
    EXPECT_EQ(onlyStart().commandLine, editorDir() + "EDIT.EXE /\x82\xa0.txt");
}

TEST_F(EditorLaunch, TextWithoutAHostFormGoesToTheEditorUnchanged)
{
    // 0xFF is no Shift JIS byte: the word is passed as its bytes rather
    // than dropped or altered.
    writeProfile({{"StartParam", "-x\xff %EditFile%"}});
    state.recordBuffer = "/f.txt,1";

    launchEditor(state);

    EXPECT_EQ(onlyStart().arguments, (Words{"-x\xff", "/f.txt"}));
}

TEST_F(EditorLaunch, A250ByteStartParamIsCutBeforeThePlaceholderIsDeleted)
{
    // Inserting the 20-byte path before the 10-byte placeholder makes 240 + 20 + 10 = 270 bytes.
    // The cut to 255 removes the placeholder along with the path's last 5 bytes, so nothing is
    // left to delete.
    const std::string path20 = "/abcdefghijklmnopqrs";
    const std::string front(240, 'p');
    writeProfile({{"StartParam", front + "%EditFile%"}});
    state.recordBuffer = path20 + ",1";

    launchEditor(state);

    // The command line's start parameters are the 240 bytes and the path's
    // first 15; the command line then keeps only what fits in 255 bytes.
    // The editor itself gets the path whole.
    const std::string program = editorDir() + "EDIT.EXE";
    // A second cut applies here, because the program's path and a blank stand in front of the 255
    // bytes of parameters.
    const std::string commandLine = (program + " " + front + path20.substr(0, 15)).substr(0, 255);
    EXPECT_EQ(onlyStart().commandLine, commandLine);
    EXPECT_EQ(onlyStart().arguments, (Words{front + path20}));
}

// A long path in a long folder: the program, every argument and every macro
// line reach the editor whole; only the command line is cut at 255 bytes.
TEST_F(EditorLaunch, TheEditorGetsWholeArgumentsAndMacroLinesPast255Bytes)
{
    // Neither this folder nor the file in it is created: the launch passes the name on without
    // needing the file to exist.
    const std::string folder = dir.file(std::string(120, 'd'));
    // 251 bytes: the hit location still fits in the record.
    const std::string editFile = folder + "/" + std::string(246 - folder.size(), 'n') + ".txt";
    // EditorDir and EditorPGM each fit in 255 bytes, but joined they pass 300, so this also checks
    // that the program's path is not cut.
    const std::string editor = editorDir() + std::string(200, 'e') + "/";
    writeProfile({{"EditorDir", editor},
                  {"EditorPGM", std::string(100, 'g')},
                  {"StartParam", "-S %MacroFile% --line=%LineNo% -- %EditFile%"},
                  {"MacroLines", "1"},
                  {"MacroOutStr[1]", "edit %EditFile% | call cursor(%LineNo%, 1)"}});
    // The macro file is written in this folder, and the launch would fail with a path error if it
    // were missing.
    mkdir(editor.c_str(), 0755);
    state.recordBuffer = editFile + ",12";

    launchEditor(state);

    const StartRequest& start = onlyStart();
    EXPECT_EQ(start.program, editor + std::string(100, 'g'));
    EXPECT_EQ(start.arguments, (Words{"-S", "JUMP.MAC", "--line=12", "--", editFile}));
    EXPECT_EQ(start.commandLine, (start.program + " -S JUMP.MAC --line=12 -- " + editFile).substr(0, 255));
    EXPECT_EQ(readFile(editor + "JUMP.MAC"), "edit " + editFile + " | call cursor(12, 1)\r\n");
}

// A hit location past 255 bytes, and a macro file whose path (EditorDir and
// MacroFileName) passes 255 bytes: the macro file is written at its whole
// path, and the editor gets the whole file name in its argument and its
// macro line; only the command line kept for logs is cut at 255 bytes.
TEST_F(EditorLaunch, AHitLocationAndAMacroPathPast255BytesAreTakenWhole)
{
    // Two folder names of 200 bytes and a file name of 104 put the record well past 255 bytes,
    // while each single name stays within what Linux file systems commonly allow.
    const std::string folder = dir.file(std::string(200, 'd')) + "/" + std::string(200, 'e');
    const std::string editFile = folder + "/" + std::string(100, 'n') + ".txt";
    // The padding depends on the length of the temporary directory's path, so that EditorDir comes
    // to about 231 bytes wherever the test runs. That fits in 255 by itself; with the 64 bytes of
    // the macro file name it no longer does.
    const std::string editor = dir.file(std::string(230 - dir.path().size() - 1, 'x')) + "/";
    const std::string macroName = std::string(60, 'm') + ".vim";
    // Without this condition the test could pass while the joined path never reached the limit it
    // is about.
    ASSERT_GT(editor.size() + macroName.size(), 255u);
    ASSERT_EQ(::mkdir(editor.c_str(), 0755), 0);
    writeProfile({{"EditorDir", editor},
                  {"MacroFileName", macroName},
                  {"StartParam", "-S %MacroFile% -- %EditFile%"},
                  {"MacroLines", "1"},
                  {"MacroOutStr[1]", "edit %EditFile% | call cursor(%LineNo%, 1)"}});
    state.recordBuffer = editFile + ",20000";

    launchEditor(state);

    EXPECT_EQ(state.editFile, editFile);
    const StartRequest& start = onlyStart();
    EXPECT_EQ(start.arguments, (Words{"-S", macroName, "--", editFile}));
    EXPECT_EQ(start.commandLine, (editor + "EDIT.EXE -S " + macroName + " -- " + editFile).substr(0, 255));
    EXPECT_EQ(start.workingDirectory, editor);
    EXPECT_EQ(readFile(editor + macroName), "edit " + editFile + " | call cursor(20000, 1)\r\n");
}

TEST_F(EditorLaunch, EmptyRecordBufferAtStartUsesAnEmptyPathAndLineZero)
{
    struct Case {
        std::string lineNoStart;
        std::string lineText;
    };
    // The line starts out as 0 and nothing is parsed, so the results are 0 + 1 - 1 = 0, 0 + 5 - 1
    // = 4 and 0 + 0 - 1 = -1.
    const Case cases[] = {{"1", "0"}, {"5", "4"}, {"0", "-1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineNoStart);
        starts.clear();
        writeProfile({{"StartParam", "-x %EditFile% -l %LineNo%"},
                      {"LineNoStart", c.lineNoStart},
                      {"MacroLines", "1"},
                      {"MacroOutStr[1]", "[%EditFile%|%LineNo%]"}});
        // An earlier pass must not have filled the buffer, or the launch would parse it and
        // replace the initial path and line.
        ASSERT_TRUE(state.recordBuffer.empty());

        launchEditor(state);

        EXPECT_EQ(readFile(macroPath()), "[|" + c.lineText + "]\r\n");
        // The two blanks after -x surround the empty path. Splitting this text again would lose
        // that argument, so the argument list is checked separately.
        EXPECT_EQ(onlyStart().commandLine, editorDir() + "EDIT.EXE -x  -l " + c.lineText);
        // The empty path is still an argument of its own.
        EXPECT_EQ(onlyStart().arguments, (Words{"-x", "", "-l", c.lineText}));
    }
}

TEST_F(EditorLaunch, EmptyRecordBufferKeepsTheLastParsedHit)
{
    writeProfile({{"StartParam", "%EditFile% %LineNo%"}});
    state.recordBuffer = "/a/b.txt,9";
    launchEditor(state);

    state.recordBuffer = "";
    // An empty record skips the parse, and the path and line of the previous launch are used
    // again.
    launchEditor(state);
    // The launch takes the line from the shared state, not from a copy of its own, so a value set
    // in between reaches the editor.
    state.lineNo = 42; // the viewer parsed a hit since
    launchEditor(state);

    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[1].arguments, (Words{"/a/b.txt", "9"}));
    EXPECT_EQ(starts[2].arguments, (Words{"/a/b.txt", "42"}));
    EXPECT_EQ(state.editFile, "/a/b.txt");
}

TEST_F(EditorLaunch, ParsesTheRecordAtItsLastComma)
{
    struct Case {
        std::string record;
        std::string editFile;
        std::int16_t lineNo;
    };
    // The text after the last comma is the number; without a comma the whole record is, and the
    // path is empty. A $ marks hexadecimal, so $10 is 16. For 70000 the 16-bit lineNo holds 70000
    // - 65536 = 4464, although the editor is sent the whole number.
    const Case cases[] = {
        {"/DOC/A.TXT,7", "/DOC/A.TXT", 7},
        {"12", "", 12},                          // digits only: no path, the launch goes on
        {",5", "", 5},
        {"/a,b/c.txt,9", "/a,b/c.txt", 9},       // a comma in the path
        {"/x, 7", "/x", 7},                      // leading spaces are skipped
        {"/x,$10", "/x", 16},
        {"/x,-3", "/x", -3},
        {"/x,+5", "/x", 5},
        {"/x,70000", "/x", 4464},                // low 16 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        starts.clear();
        writeProfile({{"StartParam", "%EditFile%"}});
        state.recordBuffer = c.record;

        launchEditor(state);

        EXPECT_EQ(state.editFile, c.editFile);
        EXPECT_EQ(state.lineNo, c.lineNo);
        EXPECT_EQ(starts.size(), 1u);
    }
}

TEST_F(EditorLaunch, ALineNumberThatDoesNotConvertStopsBeforeAnythingIsWritten)
{
    struct Case {
        std::string record;
        std::string failedText;
        std::string editFile; // replaced before the conversion
    };
    // README has no comma, so all of it is taken as the number and the path becomes empty. The
    // number made of nines is all digits but too large to convert.
    const Case cases[] = {
        {"README", "README", ""},
        {"/a/b.txt,", "", "/a/b.txt"},           // a record that ends with its comma
        {"/x,7 ", "7 ", "/x"},                   // a trailing blank does not convert
        {"/x,seven", "seven", "/x"},
        {"/x,99999999999", "99999999999", "/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        starts.clear();
        writeProfile({{"MacroLines", "1"}, {"MacroOutStr[1]", "x"}});
        // These known values tell what ran before the failure: the path is overwritten, while the
        // line number and the macro file have to keep theirs.
        writeFile(macroPath(), "untouched");
        state.editFile = "/before";
        state.lineNo = 3;
        state.recordBuffer = c.record;

        try {
            launchEditor(state);
            // Reached when the launch returns normally; the checks below then still run and show
            // what it changed.
            ADD_FAILURE() << "no EConvertError";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.message(), EConvertError(c.failedText).message());
            // Searching backwards from position 0 can match only at the very start, so this tests
            // that the message begins with the quoted text.
            EXPECT_EQ(error.message().rfind("'" + c.failedText + "'", 0), 0u);
        }
        EXPECT_EQ(state.editFile, c.editFile);
        EXPECT_EQ(state.lineNo, 3);
        EXPECT_EQ(readFile(macroPath()), "untouched");
        EXPECT_TRUE(starts.empty());
    }
}

TEST_F(EditorLaunch, EditorDirIsJoinedWithoutASeparator)
{
    // EditorDir is a plain prefix: "EDITOR" and "JUMP.MAC" give "EDITORJUMP.MAC", a file beside
    // the folder and not in it. A profile has to bring its own final "/".
    const std::string bare = dir.file("EDITOR"); // no final "/"
    writeProfile({{"EditorDir", bare}, {"StartParam", "%MacroFile%"}});
    state.recordBuffer = "/f.txt,1";

    launchEditor(state);

    EXPECT_TRUE(fileExists(bare + "JUMP.MAC"));
    EXPECT_EQ(onlyStart().program, bare + "EDIT.EXE");
    EXPECT_EQ(onlyStart().commandLine, bare + "EDIT.EXE JUMP.MAC");
    EXPECT_EQ(onlyStart().workingDirectory, bare); // it still names a directory
}

TEST_F(EditorLaunch, WorkingDirectoryOnlyWhenEditorDirNamesADirectory)
{
    const std::string prefix = dir.file("ed-"); // a name prefix, no directory
    writeProfile({{"EditorDir", prefix}});
    state.recordBuffer = "/f.txt,1";

    launchEditor(state);

    EXPECT_TRUE(fileExists(prefix + "JUMP.MAC"));
    EXPECT_EQ(onlyStart().program, prefix + "EDIT.EXE");
    // The prefix still builds the paths of the macro file and the program, but it is no folder to
    // start in, so the request carries an empty working directory.
    EXPECT_EQ(onlyStart().workingDirectory, "");
}

TEST_F(EditorLaunch, AFileNameNeverAddsSplitsOrRemovesAnArgument)
{
    // Blanks, quotes, a line break and shell characters all come from the file name. If words were
    // split after the substitution, they would break up the argument.
    const std::string nasty = "/tmp/my dir/-it's \"q\" $(rm -rf ~) `id` \\ *\n;x.txt";
    struct Case {
        std::string startParam;
        Words arguments;
    };
    // Quotes and blanks count in the template alone. Text next to a placeholder joins its value in
    // one argument, so "%EditFile%:%LineNo%" stays a single word, and the quotes around
    // '+%LineNo%' are dropped.
    const Case cases[] = {
        {"--goto %EditFile%:%LineNo%", {"--goto", nasty + ":3"}},
        {"-S %MacroFile% -- \"%EditFile%\"", {"-S", "JUMP.MAC", "--", nasty}},
        {"'+%LineNo%' %EditFile%", {"+3", nasty}},
        {"--line %LineNo% %EditFile% --new-window", {"--line", "3", nasty, "--new-window"}},
        {"-l%MacroFile% %EditFile%", {"-lJUMP.MAC", nasty}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startParam);
        starts.clear();
        writeProfile({{"StartParam", c.startParam}});
        state.recordBuffer = nasty + ",3";

        launchEditor(state);

        EXPECT_EQ(onlyStart().arguments, c.arguments);
    }
}

TEST_F(EditorLaunch, UnderUtf8CodePageArgumentsPassUnchanged)
{
    setActiveCodePage(CodePage::Utf8);
    writeProfile({{"StartParam", "%EditFile%"}});
    state.recordBuffer = "/\xe3\x81\x82.txt,1";

    launchEditor(state);
    // The code page is shared by the whole process, so it goes back to Shift JIS here; tests that
    // expect Shift JIS paths to be converted would otherwise depend on the order of running.
    setActiveCodePage(CodePage::ShiftJis);

    EXPECT_EQ(onlyStart().arguments, (Words{"/\xe3\x81\x82.txt"}));
}

} // namespace
} // namespace merivand
