// The installed launcher as a person starts it, on a private X server.
#include "InstallTree.h"

#include "ProcessTestSupport.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include <sys/stat.h>

namespace merivand {
namespace {

using namespace std::chrono_literals;

// The directory a running process is in: the program makes the directory
// it shows its current one.
std::string currentDirectoryOf(pid_t pid)
{
    std::error_code error;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/cwd", error).string();
}

class InstalledLauncher : public ::testing::Test {
protected:
    test::XvfbServer x;
    test::InstallTree tree;
    std::string home = tree.scratch("home");
    std::string config = tree.scratch("config");
    std::string settings = config + "/merivand/merivand.INI";
    test::Environment env;

    void SetUp() override
    {
        ASSERT_TRUE(x.started()) << "Xvfb did not start";
        ASSERT_EQ(tree.failure(), "");
        ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(tree.scratch("runtime").c_str(), 0700), 0);
        env = x.environment();
        env.insert(env.end(), {{"HOME", home},
                               {"XDG_CONFIG_HOME", config},
                               {"XDG_DATA_HOME", ""},
                               {"XDG_RUNTIME_DIR", tree.scratch("runtime")}});
    }

    // Starts bin/merivand from another directory, waits for its window (the
    // settings made for a user have [View] Desktop on: `desktop`), notes the
    // directory it opened in, and exits by keyboard.
    std::string startAndExit(const std::vector<std::string>& arguments = {}, bool desktop = true)
    {
        std::vector<std::string> argv{tree.file("bin/merivand")};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        test::ChildProcess launcher(argv, env, "/");
        const std::optional<std::string> window =
            test::waitForWindow(x.display(), desktop ? test::kDesktopWindowTitle : test::kMainWindowTitle);
        if (!window)
            return "(no main window)";
        const std::string directory = currentDirectoryOf(launcher.pid());
        if (desktop)
            test::typeKeys(x.display(), *window, {"ctrl+q"});
        else
            test::typeKeys(x.display(), *window, {"Tab", "Tab", "Tab", "space"});
        EXPECT_EQ(launcher.waitForExit(60s), std::optional<int>(0));
        return directory;
    }
};

TEST_F(InstalledLauncher, FirstStartMakesTheUserSettingsFileAndOpensInTheHome)
{
    EXPECT_EQ(startAndExit(), home);

    ASSERT_TRUE(test::fileExists(settings));
    const std::string text = test::readFile(settings);
    const std::string data = home + "/.local/share/merivand";
    const std::vector<std::string> lines = {"DefaultDir=" + home, "InstallDir=" + data + "/", "EditorUse=0",
                                            "[Search]", "AnyLineEnd=1", "WholeLine=1", "WholeCharacters=1",
                                            "Subfolders=1", "DetectEncoding=1", "SkipBinary=1"};
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos);
    }
    EXPECT_EQ(text.find("/home/you\n"), std::string::npos);
    struct stat status {};
    EXPECT_EQ(::stat(data.c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
}

// The new settings file is UTF-8, with the UTF-8 code page on, whatever
// the home's name: a Japanese one, or one without a Shift JIS form ("é").
// Either way the program opens in the home.
TEST_F(InstalledLauncher, FirstStartOpensInAHomeWhateverItsName)
{
    for (const char* name : {"ホーム", "josé"}) {
        SCOPED_TRACE(name);
        const std::string named = tree.scratch(name);
        ASSERT_EQ(::mkdir(named.c_str(), 0755), 0);
        std::filesystem::remove_all(config);
        for (auto& variable : env)
            if (variable.first == "HOME")
                variable.second = named;

        EXPECT_EQ(startAndExit(), named);
        const std::string text = test::readFile(settings);
        EXPECT_NE(text.find("\nCodePage=65001\n"), std::string::npos);
        EXPECT_NE(text.find("\nDefaultDir=" + named + "\n"), std::string::npos);
    }
}

// "Open with" on a folder: the launcher is given the folder alone, and the
// program opens there, with the user's settings file (made on this first
// start) and its desktop behaviour on.
TEST_F(InstalledLauncher, AFolderArgumentOpensThereWithTheUsersSettings)
{
    const std::string folder = tree.scratch("a folder");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    EXPECT_EQ(startAndExit({folder}), folder);
    ASSERT_TRUE(test::fileExists(settings));
    EXPECT_NE(test::readFile(settings).find("\nDesktop=1\n"), std::string::npos);

    // Anything else is still the program's to refuse, with the usage text.
    const test::CommandResult refused = test::runCommand({tree.file("bin/merivand"), folder + "/none"}, env);
    EXPECT_EQ(refused.status, 2);
}

TEST_F(InstalledLauncher, AnExistingUserSettingsFileIsUsedAndKept)
{
    const std::string chosen = tree.scratch("chosen");
    ASSERT_EQ(::mkdir(chosen.c_str(), 0755), 0);
    std::filesystem::create_directories(config + "/merivand");
    const std::string mine = "[Default]\r\nDefaultDir=" + chosen + "\r\n";
    test::writeFile(settings, mine);

    EXPECT_EQ(startAndExit({}, false), chosen);
    EXPECT_EQ(test::readFile(settings), mine);
}

// Under umask 000 the first start makes nothing that others may write: the
// config folders the launcher makes, the data folder and those above it,
// and whatever the program makes in the home are the user's alone.
TEST_F(InstalledLauncher, AFirstStartUnderAnOpenUmaskMakesNothingOthersMayWrite)
{
    const mode_t previous = ::umask(0);
    const std::string directory = startAndExit();
    ::umask(previous);
    EXPECT_EQ(directory, home);
    ASSERT_TRUE(test::fileExists(settings));
    std::vector<std::string> made;
    for (const std::string& top : {home, config}) {
        for (auto entry = std::filesystem::recursive_directory_iterator(top);
             entry != std::filesystem::recursive_directory_iterator(); ++entry) {
            // The session bus's own files, which D-Bus makes for Qt, are not
            // the program's.
            if (entry->path() == home + "/.dbus") {
                entry.disable_recursion_pending();
                continue;
            }
            struct stat st {};
            ASSERT_EQ(::lstat(entry->path().c_str(), &st), 0);
            made.push_back(entry->path().string());
            if (!S_ISLNK(st.st_mode)) {
                EXPECT_EQ(st.st_mode & 022, 0u) << entry->path() << " is mode " << std::oct << (st.st_mode & 07777);
            }
        }
    }
    for (const std::string& folder : {config, config + "/merivand", home + "/.local", home + "/.local/share/merivand"}) {
        struct stat st {};
        EXPECT_EQ(::stat(folder.c_str(), &st), 0) << folder;
        EXPECT_EQ(st.st_mode & 07777, 0700u) << folder;
    }
    EXPECT_GE(made.size(), 5u); // three data folders, the config folder, the settings file
}

// A first start that cannot make the settings file (a config folder that
// cannot be made, the example gone) shows why in the error box, as a
// person started from the menu sees it, and ends with 1 once it is closed;
// no main window comes.
TEST_F(InstalledLauncher, AFailedFirstStartIsShownInTheErrorBox)
{
    struct Case {
        const char* name;
        std::function<void()> setUp;
        const char* said; // in what the box is asked to show
    };
    const std::string example = tree.file("share/merivand/merivand.INI");
    const Case cases[] = {
        {"config folder cannot be made", [&] { test::writeFile(config, "a file in the folder's place"); },
         "Not a directory"},
        {"example missing", [&] { std::filesystem::rename(example, example + ".away"); }, "merivand.INI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        test::ChildProcess launcher({tree.file("bin/merivand")}, env, "/");
        const std::optional<std::string> box = test::waitForWindow(x.display(), "Merivand");
        ASSERT_TRUE(box.has_value()) << "no error box";
        EXPECT_TRUE(test::findWindows(x.display(), test::kMainWindowTitle).empty());
        EXPECT_TRUE(test::findWindows(x.display(), test::kDesktopWindowTitle).empty());
        const std::string command = test::readFile("/proc/" + std::to_string(launcher.pid()) + "/cmdline");
        EXPECT_NE(command.find(std::string("--error") + '\0'), std::string::npos);
        EXPECT_NE(command.find(c.said), std::string::npos) << command;
        test::typeKeys(x.display(), *box, {"Return"});
        EXPECT_EQ(launcher.waitForExit(60s), std::optional<int>(1));
        EXPECT_FALSE(test::fileExists(settings));
        std::filesystem::remove_all(config);
        if (test::fileExists(example + ".away"))
            std::filesystem::rename(example + ".away", example);
    }
}

} // namespace
} // namespace merivand
