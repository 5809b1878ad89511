// The whole program as a real process on a private X server.
#include "ProgramUnderX.h"

#include "app/SingleInstance.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace merivand {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;

// A text property of a window as xprop shows it in a UTF-8 locale, whatever
// the test's own locale.
std::string windowProperty(const test::XvfbServer& x, const std::string& window, const std::string& property)
{
    test::Environment reader = x.environment();
    reader.emplace_back("LC_ALL", "C.UTF-8");
    return test::runCommand({"xprop", "-id", window, "-notype", property}, reader).output;
}

// Run once on a bare X server and once under a window manager.
class ProgramProcess : public test::ProgramUnderX {};

TEST_P(ProgramProcess, OpensItsWindowAndASecondStartEndsAtOnce)
{
    test::writeFile(tmp.file("merivand.INI"), "[Default]\r\nDefaultDir=" + docs + "\r\n");
    ChildProcess first({program}, env, tmp.path());
    const std::optional<std::string> window = test::waitForWindow(x.display(), test::kMainWindowTitle);
    ASSERT_TRUE(window.has_value()) << "the main window did not appear";
    // The caption is exactly the window's own: nothing of the application
    // title is appended to it.
    EXPECT_EQ(windowProperty(x, *window, "_NET_WM_NAME"), "_NET_WM_NAME = \"" + test::kMainWindowTitle + "\"\n");

    // The second start sees another environment (no runtime directory,
    // another temp directory and home): the lock is where the first took it.
    test::Environment elsewhere;
    for (const auto& entry : env) {
        if (entry.first != "XDG_RUNTIME_DIR")
            elsewhere.push_back(entry);
    }
    elsewhere.insert(elsewhere.end(), {{"XDG_RUNTIME_DIR", ""}, {"TMPDIR", docs}, {"HOME", docs}});
    ChildProcess second({program}, elsewhere, tmp.path());
    EXPECT_EQ(second.waitForExit(60s), std::optional<int>(0));
    // The first runs on, still with its one window, and the second showed none.
    EXPECT_TRUE(first.running());
    EXPECT_EQ(test::findWindows(x.display(), test::kMainWindowTitle).size(), 1u);

    // Exit: Tab from Btn_Exec over the directory list and the drive box to
    // Btn_Exit, then press it.
    test::typeKeys(x.display(), *window, {"Tab", "Tab", "Tab", "space"});
    EXPECT_EQ(first.waitForExit(60s), std::optional<int>(0));
}

TEST_P(ProgramProcess, AMissingStartDirectoryShowsTheErrorBoxBeforeTheWindow)
{
    test::writeFile(tmp.file("merivand.INI"), "[Default]\r\nDefaultDir=" + tmp.file("missing") + "\r\n");
    ChildProcess first({program}, env, tmp.path());
    const std::optional<std::string> box = test::waitForWindow(x.display(), "Merivand");
    ASSERT_TRUE(box.has_value()) << "no error box titled Merivand";
    EXPECT_TRUE(test::findWindows(x.display(), test::kMainWindowTitle).empty());

    test::typeKeys(x.display(), *box, {"Return"});
    const std::optional<std::string> window = test::waitForWindow(x.display(), test::kMainWindowTitle);
    ASSERT_TRUE(window.has_value());
    EXPECT_TRUE(first.running());
}

// Window titles reach the X server right whatever the locale says: with
// no locale, with C and with LC_ALL=C, WM_NAME holds the title as
// _NET_WM_NAME does.
TEST_P(ProgramProcess, TitlesAreRightInAnyLocale)
{
    test::writeFile(tmp.file("merivand.INI"), "[Default]\r\nDefaultDir=" + docs + "\r\n");
    const test::Environment locales[] = {
        {{"LANG", ""}, {"LC_ALL", ""}, {"LC_CTYPE", ""}},
        {{"LANG", "C"}, {"LC_ALL", ""}, {"LC_CTYPE", ""}},
        {{"LANG", "C.UTF-8"}, {"LC_ALL", "C"}, {"LC_CTYPE", ""}},
        {{"LANG", ""}, {"LC_ALL", "POSIX"}, {"LC_CTYPE", "C.UTF-8"}},
    };
    for (const test::Environment& locale : locales) {
        SCOPED_TRACE("LANG=" + locale[0].second + " LC_ALL=" + locale[1].second);
        test::Environment caseEnv = env;
        caseEnv.insert(caseEnv.end(), locale.begin(), locale.end());
        ChildProcess started({program}, caseEnv, tmp.path());
        const std::optional<std::string> window = test::waitForWindow(x.display(), test::kMainWindowTitle);
        ASSERT_TRUE(window.has_value()) << "the main window did not appear";
        EXPECT_EQ(windowProperty(x, *window, "WM_NAME"), "WM_NAME = \"" + test::kMainWindowTitle + "\"\n");
        test::typeKeys(x.display(), *window, {"Tab", "Tab", "Tab", "space"});
        EXPECT_EQ(started.waitForExit(60s), std::optional<int>(0));
    }
}

// --help, --version and a faulty command line answer on the terminal while
// another instance holds the lock, and without any display to open.
TEST_P(ProgramProcess, HelpAndVersionNeedNeitherTheLockNorADisplay)
{
    const test::Environment noDisplay = {
        {"XDG_RUNTIME_DIR", tmp.file("runtime")}, {"DISPLAY", ""}, {"QT_QPA_PLATFORM", "xcb"}};
    // The lock this process takes lies where the program looks for it.
    SingleInstance running(SingleInstance::lockPathsFor(program));
    ASSERT_TRUE(running.isFirst());

    const test::CommandResult version = test::runCommand({program, "--version"}, noDisplay);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, "Merivand " MERIVAND_VERSION_TEXT "\n");

    const test::CommandResult help = test::runCommand({program, "--settings", "x.INI", "--help"}, noDisplay);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output.rfind("Usage: merivand [--settings FILE]\n", 0), 0u) << help.output;

    const test::CommandResult fault = test::runCommand({program, "--settings"}, noDisplay);
    EXPECT_EQ(fault.status, 2);
    EXPECT_EQ(fault.output, "");
}

// --settings names the file every setting comes from: the window opens in
// its DefaultDir, not in that of the file beside the program.
TEST_P(ProgramProcess, TheSettingsOptionNamesTheSettingsFile)
{
    ASSERT_EQ(::mkdir(tmp.file("other").c_str(), 0755), 0);
    test::writeFile(tmp.file("merivand.INI"), "[Default]\r\nDefaultDir=" + docs + "\r\n");
    test::writeFile(tmp.file("other/mine.INI"), "[Default]\r\nDefaultDir=" + tmp.file("other") + "\r\n");
    ChildProcess started({program, "--settings", "other/mine.INI"}, env, tmp.path());
    const std::optional<std::string> window = test::waitForWindow(x.display(), test::kMainWindowTitle);
    ASSERT_TRUE(window.has_value()) << "the main window did not appear";
    std::error_code error;
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(started.pid()) + "/cwd", error).string(),
              tmp.file("other"));
    test::typeKeys(x.display(), *window, {"Tab", "Tab", "Tab", "space"});
    EXPECT_EQ(started.waitForExit(60s), std::optional<int>(0));
}

// A settings file that another user could have written (open to others,
// or another user's) is refused at the start: the error box says so, no
// main window comes, and the program ends with 1 once the box is closed.
// Another user's file needs root to make.
TEST_P(ProgramProcess, ASettingsFileOthersMayWriteIsRefusedAtTheStart)
{
    struct Case {
        const char* what;
        mode_t mode;
        uid_t owner; // (uid_t)-1: the user's own
    };
    const Case cases[] = {{"open to others", 0666, static_cast<uid_t>(-1)}, {"another user's", 0644, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.owner != static_cast<uid_t>(-1) && ::geteuid() != 0)
            continue;
        test::writeFile(tmp.file("mine.INI"), "[Default]\r\nDefaultDir=" + docs + "\r\n");
        ASSERT_EQ(::chmod(tmp.file("mine.INI").c_str(), c.mode), 0);
        ASSERT_EQ(::chown(tmp.file("mine.INI").c_str(), c.owner, c.owner), 0);
        ChildProcess started({program, "--settings", tmp.file("mine.INI")}, env, tmp.path());
        const std::optional<std::string> box = test::waitForWindow(x.display(), "Merivand");
        ASSERT_TRUE(box.has_value()) << "no error box titled Merivand";
        EXPECT_TRUE(test::findWindows(x.display(), test::kMainWindowTitle).empty());
        test::typeKeys(x.display(), *box, {"Return"});
        EXPECT_EQ(started.waitForExit(60s), std::optional<int>(1));
        ASSERT_EQ(::unlink(tmp.file("mine.INI").c_str()), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(, ProgramProcess, ::testing::ValuesIn(test::kEveryWindowManager),
                         [](const auto& info) { return test::windowManagerName(info.param); });

} // namespace
} // namespace merivand
