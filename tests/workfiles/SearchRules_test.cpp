/*
 * Checks how the switches of a settings file's [Search] section become a SearchRules value, and
 * how two of them change the reading of lines. Settings text goes into a file, TIniFile opens it
 * and readSearchRules turns it into the value, which is then given to TextChannel::readLine at
 * every call. A default SearchRules has every rule off, so it is also what a missing key or
 * section must give. Two settings files from the source tree are read the same way, the example
 * and the one a script writes.
 */
#include "workfiles/SearchRules.h"

#include "settings/TIniFile.h"
#include "support/TempDir.h"
#include "workfiles/TextChannel.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace merivand {
namespace {

using test::TempDir;
using test::writeFile;
using Lines = std::vector<std::string>;
using namespace std::string_literals;

// Every call has a directory of its own, so no case sees another's keys. The directory lives until
// the rules have been read and returned.
SearchRules rulesFrom(const std::string& settingsText)
{
    TempDir dir;
    writeFile(dir.file("merivand.INI"), settingsText);
    return readSearchRules(TIniFile(dir.file("merivand.INI")));
}

// Section and key names match in any case, and -1, 0x1 and $1 count as true like 1. Words such as
// "yes" and "true" are not numbers and read as off. When a key comes twice the first one holds:
// Regex=1 followed by regex=0 leaves the rule on.
TEST(SearchRules, EachKeyIsABooleanReadThatDefaultsToOff)
{
    struct Case {
        std::string text;
        SearchRules expected;
    };
    const Case cases[] = {
        {"", SearchRules{}},
        {"[Search]\r\n", SearchRules{}},
        {"[Search]\r\nAnyLineEnd=1\r\n", {.anyLineEnd = true}},
        {"[Search]\r\nWholeLine=-1\r\n", {.wholeLine = true}},
        {"[search]\r\nwholecharacters=0x1\r\n", {.wholeCharacters = true}},
        {"[Search]\r\nSubfolders=$1\r\n", {.subfolders = true}},
        {"[Search]\r\nRegex=1\r\n", {.regex = true}},
        {"[Search]\r\nWholeWord=1\r\n", {.wholeWord = true}},
        {"[Search]\r\nRegex=1\r\nWholeWord=1\r\nregex=0\r\n", {.regex = true, .wholeWord = true}},
        {"[Search]\r\nAnyLineEnd=1\r\nWholeLine=1\r\nWholeCharacters=1\r\nSubfolders=1\r\n", {true, true, true, true}},
        // What the boolean read takes for false.
        {"[Search]\r\nAnyLineEnd=yes\r\nWholeLine=true\r\nWholeCharacters=\r\nSubfolders=0\r\n", SearchRules{}},
        // Another section's keys are not the run's.
        {"[Default]\r\nAnyLineEnd=1\r\nSubfolders=1\r\n", SearchRules{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(rulesFrom(c.text), c.expected);
    }
}

const std::string kSourceDir = MERIVAND_SOURCE_DIR;

TEST(SearchRules, TheExampleSettingsFileHasEveryRuleOff)
{
    const std::string example = test::readFile(kSourceDir + "/examples/merivand.INI");
    // A missing key would read as off too, so the text itself is searched for every key. The line
    // feeds on both sides make the match a whole line.
    for (const char* key : {"\nAnyLineEnd=0\n", "\nWholeLine=0\n", "\nWholeCharacters=0\n", "\nSubfolders=0\n",
             "\nRegex=0\n", "\nWholeWord=0\n"})
        EXPECT_NE(example.find(key), std::string::npos) << key;
    EXPECT_EQ(readSearchRules(TIniFile(kSourceDir + "/examples/merivand.INI")), SearchRules{});
}

// The settings file laid beside the build for a new user, by the shipped
// script, in a home of its own.
TEST(SearchRules, TheNewUsersSettingsFileHasEveryRuleOn)
{
    TempDir home;
    const std::string settings = home.file("merivand.INI");
    const std::string script = kSourceDir + "/scripts/settings-file.sh";
    // Kept in named strings because envp holds bare pointers into them, which must stay valid
    // until the process is started.
    const std::string homeVariable = "HOME=" + home.path();
    const std::string pathVariable = "PATH=/usr/bin:/bin";
    char* const argv[] = {const_cast<char*>("bash"), const_cast<char*>(script.c_str()),
                          const_cast<char*>(settings.c_str()), nullptr};
    // The child gets these two variables and nothing else, so the result does not depend on the
    // environment the tests run in.
    char* const envp[] = {const_cast<char*>(homeVariable.c_str()), const_cast<char*>(pathVariable.c_str()), nullptr};
    pid_t child = 0;
    // posix_spawn returns the error number itself, 0 on success. It does not search PATH, hence
    // the full path to bash.
    ASSERT_EQ(::posix_spawn(&child, "/bin/bash", nullptr, nullptr, argv, envp), 0);
    int status = 0;
    // The script must have ended before its file is read; waiting also collects the child.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // The four values are the line end, whole line, whole characters and subfolder rules. The
    // members not given, regex and wholeWord, keep their default, off.
    EXPECT_EQ(readSearchRules(TIniFile(settings)), (SearchRules{true, true, true, true}));
}

// The lines a file holding `bytes` reads as by `rules`, with the program's
// one reading loop.
Lines lines(const std::string& bytes, const SearchRules& rules)
{
    TempDir dir;
    writeFile(dir.file("in.txt"), bytes);
    TextChannel channel;
    channel.bind(dir.file("in.txt"));
    channel.openForReading();
    Lines result;
    // The limit of 1000 lines ends the loop if a read should stop moving forward, so the test
    // fails on the comparison and does not hang.
    while (!channel.atEnd() && result.size() < 1000)
        result.push_back(channel.readLine(rules));
    channel.close();
    return result;
}

// A CR directly followed by LF is one line end, any other CR or LF is one by itself. So in
// "a\n\r\nb" the LF ends "a", the CR LF ends an empty line and "b" follows, while LF CR counts as
// two ends.
TEST(SearchRules, AnyLineEndEndsALineAtCrLfCrOrLf)
{
    const SearchRules anyLineEnd{.anyLineEnd = true};
    struct Case {
        std::string bytes;
        Lines expected;
    };
    const Case cases[] = {
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        // Two line ends enclose an empty line; CR LF stays one line end.
        {"a\n\nb", {"a", "", "b"}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"\n", {""}},
        // 0x1A still ends the file; the last line needs no end.
        {"a\nb\x1A" "c\n", {"a", "b"}},
        {"x", {"x"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        // Printed with escapes, since raw CR and LF bytes would garble the trace.
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(lines(c.bytes, anyLineEnd), c.expected);
    }
    // Without the rule an LF is a byte of the line, as ever.
    EXPECT_EQ(lines("a\nb\n", SearchRules{}), (Lines{"a\nb\n"}));
}

TEST(SearchRules, WholeLineKeepsEveryByteOfALongLine)
{
    // 300 + 6 + 69694 bytes make 70000, past both 255 and the 16-bit limit of 65535.
    const std::string longLine = std::string(300, 'a') + "needle" + std::string(70'000 - 306, 'b');
    const std::string bytes = longLine + "\r\nx\n";
    EXPECT_EQ(lines(bytes, SearchRules{.wholeLine = true}), (Lines{longLine, "x\n"}));
    // Without wholeLine the first 255 bytes are kept, here all "a", and the rest up to the CR LF
    // is dropped, so the next read starts at "x". That line keeps its LF because anyLineEnd is
    // off.
    EXPECT_EQ(lines(bytes, SearchRules{}), (Lines{longLine.substr(0, 255), "x\n"}));
    EXPECT_EQ(lines(bytes, SearchRules{.anyLineEnd = true, .wholeLine = true}), (Lines{longLine, "x"}));
}

} // namespace
} // namespace merivand
