/*
 * Fixes what TIniFile's text, integer and boolean reads give for a section, a key and a default,
 * and how the name it is given leads to a file of the host. The fixture keeps one path; its tests
 * write a profile there and read it through an object that often exists before the file does,
 * which works because each read takes the file as it is then. Tests that change the active code
 * page, which is shared state, save it first and put it back at the end.
 */
#include "platform/CodePage.h"
#include "platform/StrToInt.h"
#include "settings/TIniFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace merivand {
namespace {

// A settings file in a fresh directory, and the settings object on it.
class SettingsFile : public ::testing::Test {
protected:
    // Replaces the whole profile, so in a loop no line of the case before is left.
    void write(const std::string& content) { test::writeFile(hostPath_, content); }
    // TIniFile takes a name in the program's code page, so the host's path is converted first.
    TIniFile ini() const { return TIniFile(*fromHostName(hostPath_)); }

    // Must stay declared before hostPath_, whose initializer uses it: members are initialized in
    // the order of their declaration.
    test::TempDir dir_;
    std::string hostPath_ = dir_.file("merivand.INI");
};

// The boolean is read with both defaults, which shows that the caller's default comes back and not
// a fixed false.
TEST_F(SettingsFile, MissingFileGivesEveryDefault)
{
    const TIniFile settings = ini();
    EXPECT_EQ(settings.readString("Default", "DefaultDir", "Error").bytes(), "Error");
    EXPECT_EQ(settings.readString("UseFile", "DataFile", "").bytes(), "");
    EXPECT_EQ(settings.readInteger("Lister", "LineNoStart", 1), 1);
    EXPECT_FALSE(settings.readBool("Editor", "EditorUse", false));
    EXPECT_TRUE(settings.readBool("Editor", "EditorUse", true));
}

TEST_F(SettingsFile, TextRead)
{
    const std::string longValue(300, 'v');
    write("[Default]\n"
          "DefaultDir=\n"
          "Other=Error\n"
          "Dir=/home/user/docs\n"
          "Long=" + longValue + "\n"
          "Quoted=\"  spaced  \"\n"
          "[Install]\n"
          "InstallDir=/opt/m/\n");
    // The default stands in for a missing section or key, not for an empty value. One pair of
    // quotes is taken off and the blanks inside it stay, so Quoted gives ten characters.
    struct Case {
        std::string section, key, defaultValue, expected;
    } const cases[] = {
        {"Default", "DefaultDir", "Error", ""},            // present but empty: not the default
        {"Default", "Other", "Error", "Error"},
        {"Default", "Dir", "Error", "/home/user/docs"},
        {"default", "DIR", "Error", "/home/user/docs"},     // names in other case
        {"Default", "Long", "", std::string(255, 'v')},    // cut at 255 bytes
        {"Default", "Quoted", "", "  spaced  "},
        {"Install", "InstallDir", "Error", "/opt/m/"},
        {"Install", "DataFile", "Error", "Error"},         // missing key
        {"UseFile", "DataFile", "Error", "Error"},         // missing section
        {"Editor", "EditorDir", "C:\\", "C:\\"},
    };
    const TIniFile settings = ini();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section + "/" + c.key);
        EXPECT_EQ(settings.readString(c.section, c.key, c.defaultValue).bytes(), c.expected);
    }
}

TEST_F(SettingsFile, NamesAreCutAt127Bytes)
{
    const std::string section127(127, 's');
    const std::string key127(127, 'k');
    write("[" + section127 + "]\n" + key127 + "=short names\n"
          "[" + std::string(200, 't') + "]\n" + std::string(200, 'j') + "=long names\n");
    const TIniFile settings = ini();
    // Only the names asked for are cut, not those in the file. A section of 130 bytes is looked up
    // by its first 127 and is found, while 200 bytes become 127 and no longer equal the 200 in the
    // file. The case of 126 bytes shows that a mere beginning of a name does not match.
    struct Case {
        std::string section, key, expected;
    } const cases[] = {
        {section127, key127, "short names"},
        {section127 + "xyz", key127 + "123", "short names"},   // extra bytes dropped
        {std::string(200, 't'), std::string(200, 'j'), "-"},  // the file's long names are never met
        {std::string(126, 's'), key127, "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section.size());
        EXPECT_EQ(settings.readString(c.section, c.key, "-").bytes(), c.expected);
    }
}

TEST_F(SettingsFile, EditorNameLongerThan127BytesSelectsTheCutSection)
{
    // The 150 bytes are below the limit of 255 for a value, so EditorName comes back whole. Used
    // as a section name it is cut to 127 bytes, which is why the header is written with that
    // length.
    const std::string name(150, 'E');
    write("[Editor]\nEditorName=" + name + "\n[" + name.substr(0, 127) + "]\nEditorPGM=edit\n");
    const TIniFile settings = ini();
    const ShortString editorName = settings.readString("Editor", "EditorName", "Error");
    EXPECT_EQ(editorName.bytes(), name);
    EXPECT_EQ(settings.readString(editorName.view(), "EditorPGM", "").bytes(), "edit");
}

TEST_F(SettingsFile, IntegerRead)
{
    // The whole value must be a number that fits, or the default is given: 16abc does not read as
    // 16. Hexadecimal digits may fill all 32 bits, so 0xFFFFFFFF is -1, but 0x100000000 needs a
    // 33rd and gives 7. A decimal is held to the signed range, so 2147483648 gives 5. The quotes
    // carry blanks into the value, where leading ones are accepted and trailing ones are not.
    struct Case {
        std::string value; // as written after "N=" in the file
        std::int32_t defaultValue;
        std::int32_t expected;
    } const cases[] = {
        {"16", 0, 16},
        {"0x10", 0, 16},
        {"0X10", 0, 16},
        {"$10", 0, 16},
        {"-0x10", 0, 0},          // "0x" only counts at the very start
        {"\" 0x10\"", 0, 0},
        {"0x", 0, 0},             // "$" alone
        {"0xFFFFFFFF", 0, -1},
        {"0x100000000", 7, 7},
        {"-$1", 0, -1},
        {"16abc", 0, 0},
        {"abc", 1, 1},
        {"", 1, 1},
        {"\"7 \"", 3, 3},          // a trailing blank fails
        {"\" 7\"", 3, 7},          // leading blanks do not
        {"2147483647", 0, 2147483647},
        {"2147483648", 5, 5},
        {"-2147483648", 0, INT32_MIN},
        {"99999", 0, 99999},
        {"\xEF\xBC\x91", 4, 4},    // a full-width digit
    };
    const TIniFile settings = ini();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        write("[Lister]\nN=" + c.value + "\n");
        EXPECT_EQ(settings.readInteger("Lister", "N", c.defaultValue), c.expected);
    }
}

TEST_F(SettingsFile, EditorUseVariants)
{
    // With false as the default, text that is no number and a plain 0 look alike here;
    // BooleanDefaultTrueSurvivesBadText tells them apart. A line without "=" is no key.
    struct Case {
        std::string line;
        bool expected;
    } const cases[] = {
        {"EditorUse=1", true},   {"EditorUse=-1", true},  {"EditorUse=2", true},
        {"EditorUse=0x1", true}, {"EditorUse=0X1", true}, {"EditorUse=$1", true},
        {"EditorUse=0", false},  {"EditorUse=yes", false}, {"EditorUse=true", false},
        {"EditorUse=", false},   {"", false},              {"editoruse=1", true},
        {"EditorUse", false},
    };
    const TIniFile settings = ini();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        write("[Editor]\n" + c.line + "\n");
        EXPECT_EQ(settings.readBool("Editor", "EditorUse", false), c.expected);
    }
}

TEST_F(SettingsFile, BooleanDefaultTrueSurvivesBadText)
{
    // 0 and 0x0 are numbers and give false against the default, while "yes" and an empty value are
    // none and leave it at true.
    struct Case {
        std::string value;
        bool expected;
    } const cases[] = {{"yes", true}, {"", true}, {"0", false}, {"0x0", false}, {"1", true}};
    const TIniFile settings = ini();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        write("[S]\nB=" + c.value + "\n");
        EXPECT_EQ(settings.readBool("S", "B", true), c.expected);
    }
}

TEST_F(SettingsFile, MacroLinesAndLineNoStartAsSixteenBits)
{
    // readInteger gives the full 32 bits and low16 then keeps the lower 16 as a signed number.
    // 99999 is 0x1869F, whose low half 0x869F is 34463, and less 65536 that is -31073. In the same
    // way 65537 becomes 1. "-0x1" is no number, so LineNoStart falls back to 1.
    struct Case {
        std::string profile;
        std::int16_t macroLines;
        std::int16_t lineNoStart;
    } const cases[] = {
        {"MacroLines=0x10\nLineNoStart=0", 16, 0},
        {"MacroLines=$10\nLineNoStart=5", 16, 5},
        {"MacroLines=16abc\nLineNoStart=abc", 0, 1},
        {"MacroLines=99999", -31073, 1},
        {"LineNoStart=65537", 0, 1},
        {"MacroLines=-1\nLineNoStart=-0x1", -1, 1},
    };
    const TIniFile settings = ini();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile);
        write("[Ed]\n" + c.profile + "\n");
        EXPECT_EQ(low16(settings.readInteger("Ed", "MacroLines", 0)), c.macroLines);
        EXPECT_EQ(low16(settings.readInteger("Ed", "LineNoStart", 1)), c.lineNoStart);
    }
}

TEST_F(SettingsFile, FileChangedBetweenReadsIsReadAnew)
{
    // One object serves every read below, so a value kept from an earlier read would show as a
    // wrong result.
    const TIniFile settings = ini();
    write("[Editor]\nEditorUse=0\nEditorName=One\n");
    EXPECT_FALSE(settings.readBool("Editor", "EditorUse", false));
    EXPECT_EQ(settings.readString("Editor", "EditorName", "Error").bytes(), "One");
    write("[Editor]\nEditorUse=1\nEditorName=Two\n");
    EXPECT_TRUE(settings.readBool("Editor", "EditorUse", false));
    EXPECT_EQ(settings.readString("Editor", "EditorName", "Error").bytes(), "Two");
    // Were the file still there, the next read would find "Two", so a failed unlink ends the test
    // here.
    ASSERT_EQ(::unlink(hostPath_.c_str()), 0);
    EXPECT_EQ(settings.readString("Editor", "EditorName", "Error").bytes(), "Error");
}

TEST_F(SettingsFile, ValueEndsAtNulByte)
{
    // The length is given because a string built from the bare literal would end at the NUL. The
    // 12 bytes are 4 for the header line, 4 for "k=ab", the NUL, "cd" and the line end.
    write(std::string("[S]\nk=ab\0cd\n", 12));
    EXPECT_EQ(ini().readString("S", "k", "-").bytes(), "ab");
}

TEST(SettingsFileNames, JapaneseFileNameIsConvertedForTheHost)
{
    // The checks below are EXPECTs, which carry on after a failure, so the code page is put back
    // even then; a failing ASSERT would return before that.
    const CodePage saved = activeCodePage();
    setActiveCodePage(CodePage::ShiftJis);
    test::TempDir dir;
    test::writeFile(dir.file("設定.INI"), "[S]\nk=found\n");
    // The four bytes are the Shift JIS form of the name that was written in UTF-8 above, so the
    // file is found only if TIniFile converts the name back.
    const std::string programName = *fromHostName(dir.path()) + "/\x90\xDD\x92\xE8.INI";
    EXPECT_EQ(TIniFile(programName).readString("S", "k", "-").bytes(), "found");
    setActiveCodePage(saved);
}

// "é" has no Shift JIS form: the program's name for the file holds "?"
// there and names no file, the host's own name is read.
TEST(SettingsFileNames, HostNameWithoutProgramFormIsReadByTheHostName)
{
    const CodePage saved = activeCodePage();
    setActiveCodePage(CodePage::ShiftJis);
    test::TempDir dir;
    const std::string hostName = dir.file("réglages.INI");
    test::writeFile(hostName, "[S]\nk=found\n");
    const std::string programName = programPathBytes(hostName);
    EXPECT_EQ(programName, *fromHostName(dir.path()) + "/r?glages.INI");

    // The first name is the one fileName() reports, the second the one the file is opened by.
    // Given the first alone, as in the last check, the read finds no file and returns its default.
    const TIniFile settings(programName, hostName);
    EXPECT_EQ(settings.fileName(), programName);
    EXPECT_EQ(settings.readString("S", "k", "-").bytes(), "found");
    EXPECT_EQ(TIniFile(programName).readString("S", "k", "-").bytes(), "-");
    setActiveCodePage(saved);
}

TEST(SettingsFileNames, NameWithoutHostFormReadsAsMissingFile)
{
    test::TempDir dir;
    test::writeFile(dir.file("x.INI"), "[S]\nk=found\n");
    // x.INI exists so that the name with a NUL after it would find a file if it were cut at the
    // NUL; the default shows that it is not.
    const std::string names[] = {
        dir.path() + "/\x80.INI",
        dir.path() + "/x.INI" + std::string("\0", 1),
        "",
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        const TIniFile settings(name);
        EXPECT_EQ(settings.readString("S", "k", "-").bytes(), "-");
        EXPECT_EQ(settings.readInteger("S", "k", 9), 9);
    }
}

} // namespace
} // namespace merivand
