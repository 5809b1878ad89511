// The settings file that scripts/settings-file.sh makes for a new user
// (the installed launcher's first start, scripts/run.sh), for every home
// and environment it may meet.

#include "platform/CodePage.h"
#include "settings/TIniFile.h"
#include "support/OrdinaryUser.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <utility>
#include <vector>

namespace merivand {
namespace {

using test::TempDir;

struct Made {
    int status = -1;
    std::string settings; // the file made, or "" when none was
};

// Runs the shipped script for `dest` in `directory` with exactly the
// environment `variables` (and a PATH).
Made makeSettings(const std::string& directory, const std::string& dest,
                  const std::vector<std::pair<std::string, std::string>>& variables)
{
    const std::string script = MERIVAND_SOURCE_DIR "/scripts/settings-file.sh";
    std::vector<std::string> environment{"PATH=/usr/bin:/bin"};
    for (const auto& [name, value] : variables)
        environment.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> arguments{"bash", script, dest};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Made made;
    pid_t child = 0;
    if (::posix_spawn(&child, "/bin/bash", &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        if (::waitpid(child, &status, 0) == child && WIFEXITED(status))
            made.status = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    const std::string path = dest.front() == '/' ? dest : directory + "/" + dest;
    if (test::fileExists(path))
        made.settings = path;
    return made;
}

// Runs a shipped script with `arguments` in `directory`, with exactly the
// environment `variables` (and a PATH) and the caller's umask; its exit
// status, or -1.
int runScript(const std::string& script, const std::vector<std::string>& arguments, const std::string& directory,
              const std::vector<std::pair<std::string, std::string>>& variables)
{
    std::vector<std::string> environment{"PATH=/usr/bin:/bin"};
    for (const auto& [name, value] : variables)
        environment.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> all{"bash", MERIVAND_SOURCE_DIR "/scripts/" + script};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int result = -1;
    pid_t child = 0;
    if (::posix_spawn(&child, "/bin/bash", &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        if (::waitpid(child, &status, 0) == child && WIFEXITED(status))
            result = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

mode_t modeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Under umask 000, as an ordinary user, the shipped scripts make nothing
// that others may write: settings-file.sh makes the data folder and the
// folders above it that are missing (~/.local, ~/.local/share) for the
// user alone, editor-dir.sh editors/ and the profile's folder; the
// settings file is readable by all and written by the user alone.
TEST(NewUserSettings, UnderAnOpenUmaskTheScriptsMakeNothingOthersMayWrite)
{
    TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0); // for "nobody" when the tests run as root
    const std::string home = dir.file("home");
    ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
    test::giveToOrdinaryUser(home);
    const int statuses = test::asOrdinaryUser([&] {
        ::umask(0);
        const std::vector<std::pair<std::string, std::string>> variables{{"HOME", home}};
        const int settings = runScript("settings-file.sh", {home + "/merivand.INI"}, home, variables);
        const int editor = runScript("editor-dir.sh", {"gvim", "/bin/sh"}, home, variables);
        return settings * 16 + editor;
    });
    ASSERT_EQ(statuses, 0);

    const std::string data = home + "/.local/share/merivand";
    std::vector<std::string> made;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home)) {
        struct stat st {};
        ASSERT_EQ(::lstat(entry.path().c_str(), &st), 0);
        made.push_back(entry.path().string());
        if (!S_ISLNK(st.st_mode)) {
            EXPECT_EQ(st.st_mode & 022, 0u) << entry.path() << " is mode " << std::oct << (st.st_mode & 07777);
        }
    }
    for (const std::string& folder : {home + "/.local", home + "/.local/share", data, data + "/editors",
                                      data + "/editors/gvim"}) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(modeOf(folder), 0700u);
    }
    EXPECT_EQ(modeOf(home + "/merivand.INI"), 0644u);
    EXPECT_EQ(made.size(), 7u); // those five folders, the settings file, the editor's link
}

// The start directory and the work files' folder come out right for every
// home, read as the program reads them in the code page the file turns on,
// UTF-8; the data folder is made for the user alone; a relative or broken
// XDG_DATA_HOME is ignored.
TEST(NewUserSettings, ThePathsAreTheHomesWhateverItsName)
{
    TempDir dir;
    const std::string other = dir.file("data elsewhere");
    struct Case {
        const char* name;
        std::string home;
        std::string dataHome; // XDG_DATA_HOME; "-" leaves it unset
        std::string data;     // the work files' folder expected
    };
    const std::string young = dir.file("home/young");
    const std::string yen = dir.file("home/\u00a5en");
    const Case cases[] = {
        {"a home holding /home/you", young, "-", young + "/.local/share/merivand"},
        {"a relative XDG_DATA_HOME", young, "rel/data", young + "/.local/share/merivand"},
        {"an XDG_DATA_HOME with a line end", young, other + "\nInstallDir=/tmp", young + "/.local/share/merivand"},
        {"an XDG_DATA_HOME of its own", young, other, other + "/merivand"},
        {"a Japanese home", dir.file("home/\u30db\u30fc\u30e0"), "-",
         dir.file("home/\u30db\u30fc\u30e0/.local/share/merivand")},
        {"a home with a yen sign", yen, "-", yen + "/.local/share/merivand"},
        {"a home with an accented letter", dir.file("home/jos\u00e9"), "-",
         dir.file("home/jos\u00e9/.local/share/merivand")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::create_directories(c.home);
        std::vector<std::pair<std::string, std::string>> variables{{"HOME", c.home}};
        if (c.dataHome != "-")
            variables.emplace_back("XDG_DATA_HOME", c.dataHome);
        const std::string dest = dir.file("merivand.INI");
        const Made made = makeSettings(dir.path(), dest, variables);
        ASSERT_EQ(made.status, 0);
        ASSERT_EQ(made.settings, dest);
        setActiveCodePage(CodePage::Utf8);
        const TIniFile settings(dest);
        EXPECT_EQ(settings.readInteger("Default", "CodePage", 932), 65001);
        EXPECT_EQ(toHostName(settings.readString("Default", "DefaultDir", "").view()), c.home);
        EXPECT_EQ(toHostName(settings.readString("Install", "InstallDir", "").view()), c.data + "/");
        EXPECT_EQ(modeOf(c.data), 0700u);
        std::filesystem::remove(dest);
        std::filesystem::remove_all(other);
    }
    setActiveCodePage(CodePage::ShiftJis);
}

// The new file turns the UTF-8 code page on, where the example has the key
// commented out, and says above it what that changes; a settings file that
// is there already, an older one in Shift JIS without the key, stays as it
// is, byte for byte.
TEST(NewUserSettings, TheUtf8CodePageIsOnForANewFileAndAnOlderFileStays)
{
    TempDir dir;
    const std::string example = test::readFile(MERIVAND_SOURCE_DIR "/examples/merivand.INI");
    EXPECT_NE(example.find("\n;CodePage=65001\n"), std::string::npos);
    EXPECT_EQ(example.find("\nCodePage="), std::string::npos);

    const Made made = makeSettings(dir.path(), dir.file("merivand.INI"), {{"HOME", dir.path()}});
    ASSERT_EQ(made.status, 0);
    const std::string text = test::readFile(made.settings);
    const std::size_t key = text.find("\nCodePage=65001\n");
    ASSERT_NE(key, std::string::npos);
    EXPECT_EQ(text.find(";CodePage"), std::string::npos);
    // The comment right above the key.
    const std::size_t comment = text.rfind("\n[Default]\n", key);
    ASSERT_NE(comment, std::string::npos);
    const std::string above = text.substr(comment, key - comment);
    for (const char* said : {"UTF-8", "\"\u00a5\" and \"\\\"", "backslash", "DetectEncoding", "Shift JIS back"})
        EXPECT_NE(above.find(said), std::string::npos) << said << " in\n" << above;

    const std::string older = "[Default]\r\nDefaultDir=/home/\x83\x7A\x81\x5B\x83\x80\r\n";
    test::writeFile(made.settings, older);
    EXPECT_EQ(makeSettings(dir.path(), made.settings, {{"HOME", dir.path()}}).status, 0);
    EXPECT_EQ(test::readFile(made.settings), older);
}

// A home that no settings line can hold (a line end in it would start a
// line of its own, a relative one names nothing) makes no file; the script
// says so and fails.
TEST(NewUserSettings, AHomeNoLineCanHoldMakesNoFile)
{
    TempDir dir;
    for (const std::string& home : {dir.file("home") + "\nInstallDir=/tmp/", dir.file("home") + "\r", std::string("rel"),
                                   std::string()}) {
        SCOPED_TRACE(home);
        const Made made = makeSettings(dir.path(), dir.file("merivand.INI"), {{"HOME", home}});
        EXPECT_EQ(made.status, 1);
        EXPECT_EQ(made.settings, "");
    }
}

// A settings path that begins with "-" is a path like any other.
TEST(NewUserSettings, ASettingsPathBeginningWithADashIsMade)
{
    TempDir dir;
    std::filesystem::create_directories(dir.file("-x/merivand"));
    const Made made = makeSettings(dir.path(), "-x/merivand/merivand.INI", {{"HOME", dir.path()}});
    EXPECT_EQ(made.status, 0);
    EXPECT_EQ(made.settings, dir.file("-x/merivand/merivand.INI"));
}

} // namespace
} // namespace merivand
