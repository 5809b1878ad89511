#include "settings/ReadSearchRules.h"

#include "settings/TIniFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace merivand {
namespace {

using test::TempDir;
using test::writeFile;

// The return value is formed before `dir` is destroyed, so the file is still there while it is
// read.
SearchRules rulesFrom(const std::string& settingsText)
{
    TempDir dir;
    writeFile(dir.file("merivand.INI"), settingsText);
    return readSearchRules(TIniFile(dir.file("merivand.INI")));
}

TEST(ReadSearchRules, EachKeyIsABooleanReadThatDefaultsToOff)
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
        {"[Search]\r\nDetectEncoding=1\r\n", {.detectEncoding = true}},
        {"[Search]\r\nSkipBinary=1\r\n", {.skipBinary = true}},
        {"[Search]\r\nRegex=1\r\n", {.regex = true}},
        {"[Search]\r\nWholeWord=1\r\n", {.wholeWord = true}},
        {"[Search]\r\nFoldWidth=1\r\n", {.foldWidth = true}},
        {"[Search]\r\nFoldKana=1\r\nfoldwidth=0\r\n", {.foldKana = true}},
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

TEST(ReadSearchRules, WhatIsLeftOutIsReadAsWritten)
{
    const std::string longList = std::string(300, 'x') + ";*.o";
    struct Case {
        std::string text;
        LeaveOutRules expected;
    };
    const Case cases[] = {
        {"[Search]\r\nExclude=*.o;build/\r\n", {.exclude = "*.o;build/"}},
        // A long list is read whole: cut, it would end in a piece of a pattern.
        {"[Search]\r\nExclude=" + longList + "\r\n", {.exclude = longList}},
        {"[Search]\r\nIgnoreFiles=1\r\nHidden=1\r\n", {.ignoreFiles = true, .hidden = true}},
        {"[Search]\r\nMaxFileSize=1K\r\n", {.maxFileSize = "1K"}},
        {"[Search]\r\nModifiedAfter=2027-01-01\r\nModifiedBefore=2027-02-01 12:00\r\n",
         {.modifiedAfter = "2027-01-01", .modifiedBefore = "2027-02-01 12:00"}},
        {"[Default]\r\nExclude=*.o\r\nHidden=1\r\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(rulesFrom(c.text).leaveOut, c.expected);
    }
}

const std::string kSourceDir = MERIVAND_SOURCE_DIR;

TEST(ReadSearchRules, TheExampleSettingsFileHasEveryRuleOff)
{
    const std::string example = test::readFile(kSourceDir + "/examples/merivand.INI");
    // A missing key would read as off too, so the text itself is searched. The line ends around
    // each key make it match a whole line only, not a part of a longer one.
    for (const char* key : {"\nAnyLineEnd=0\n", "\nWholeLine=0\n", "\nWholeCharacters=0\n", "\nSubfolders=0\n",
             "\nDetectEncoding=0\n", "\nSkipBinary=0\n", "\nRegex=0\n", "\nWholeWord=0\n"})
        EXPECT_NE(example.find(key), std::string::npos) << key;
    EXPECT_EQ(readSearchRules(TIniFile(kSourceDir + "/examples/merivand.INI")), SearchRules{});
}

// The settings file laid beside the build for a new user, by the shipped
// script, in a home of its own.
TEST(ReadSearchRules, TheNewUsersSettingsFileHasEveryRuleOn)
{
    TempDir home;
    const std::string settings = home.file("merivand.INI");
    const std::string script = kSourceDir + "/scripts/settings-file.sh";
    // These strings must outlive the spawn, because envp points into them. The script gets HOME
    // and PATH and nothing else, so an XDG_DATA_HOME of the caller cannot reach it.
    const std::string homeVariable = "HOME=" + home.path();
    const std::string pathVariable = "PATH=/usr/bin:/bin";
    char* const argv[] = {const_cast<char*>("bash"), const_cast<char*>(script.c_str()),
                          const_cast<char*>(settings.c_str()), nullptr};
    char* const envp[] = {const_cast<char*>(homeVariable.c_str()), const_cast<char*>(pathVariable.c_str()), nullptr};
    pid_t child = 0;
    // posix_spawn returns an error number, not -1 with errno, so 0 is its only success.
    ASSERT_EQ(::posix_spawn(&child, "/bin/bash", nullptr, nullptr, argv, envp), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    // regex and wholeWord are not named here, so they are expected to stay off.
    EXPECT_EQ(readSearchRules(TIniFile(settings)), (SearchRules{.anyLineEnd = true, .wholeLine = true,
                                                       .wholeCharacters = true, .subfolders = true,
                                                       .detectEncoding = true, .skipBinary = true}));
}

} // namespace
} // namespace merivand
