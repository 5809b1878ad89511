// The whole program under a window manager that lets every window be
// minimised: a window without a minimise box (the About box, a message box)
// comes back at once when minimised, and the program goes on answering.
#include "ProgramUnderX.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

namespace merivand {
namespace {

using namespace std::chrono_literals;

// Minimises the window as a person does through the window manager, waiting
// until the window manager has done it (or a short while, when the window
// came back before the wait saw it go).
void minimise(const std::string& display, const std::string& window)
{
    test::runCommand({"xdotool", "windowminimize", "--sync", window}, {{"DISPLAY", display}}, 10s);
}

// The visible window of the program other than `mainWindow` (the warning
// box, whose title is empty), if there is one now.
std::optional<std::string> otherWindowNow(const std::string& display, const std::string& mainWindow)
{
    const test::CommandResult found =
        test::runCommand({"xdotool", "search", "--onlyvisible", "--classname", "merivand"}, {{"DISPLAY", display}});
    std::istringstream lines(found.output);
    for (std::string id; std::getline(lines, id);) {
        if (!id.empty() && id != mainWindow)
            return id;
    }
    return std::nullopt;
}

// That window, once there is one.
std::optional<std::string> otherWindow(const std::string& display, const std::string& mainWindow)
{
    std::optional<std::string> other;
    test::waitUntil([&] { return (other = otherWindowNow(display, mainWindow)).has_value(); }, 60s, 50ms);
    return other;
}

// Waits until the program shows no window but `mainWindow`; false when
// another is still there after the limit.
bool onlyMainWindowLeft(const std::string& display, const std::string& mainWindow)
{
    return test::waitUntil([&] { return !otherWindowNow(display, mainWindow); }, 60s, 50ms);
}

// Run under the window manager only: minimising a window is its doing.
class NoMinimise : public test::ProgramUnderX {};

TEST_P(NoMinimise, AboutBoxAndMessageBoxComeBackWhenMinimised)
{
    test::writeFile(docs + "/A.TXT", "one find\r\n");
    test::writeFile(tmp.file("merivand.INI"), test::searchSettings(docs, work));
    merivand.emplace(std::vector<std::string>{program}, env, tmp.path());
    const auto mainWindow = test::waitForWindow(x.display(), test::kMainWindowTitle);
    ASSERT_TRUE(mainWindow) << "no main window";

    {
        SCOPED_TRACE("About box");
        test::chooseFirstHelpCommand(x.display(), *mainWindow);
        const auto about = test::waitForWindow(x.display(), test::kAboutBoxTitle);
        ASSERT_TRUE(about) << "no About box";
        minimise(x.display(), *about);
        const auto back = test::waitForWindow(x.display(), test::kAboutBoxTitle);
        ASSERT_TRUE(back) << "the About box stays minimised";
        test::typeKeys(x.display(), *back, {"Return"});
        EXPECT_TRUE(test::waitUntilGone(x.display(), test::kAboutBoxTitle));
    }
    {
        // Execute with no search string: the warning box.  The focus is on
        // Btn_Exec.
        SCOPED_TRACE("message box");
        test::typeKeys(x.display(), *mainWindow, {"space"});
        const auto box = otherWindow(x.display(), *mainWindow);
        ASSERT_TRUE(box) << "no warning box";
        minimise(x.display(), *box);
        const auto back = otherWindow(x.display(), *mainWindow);
        ASSERT_EQ(back, box) << "the message box stays minimised";
        test::typeKeys(x.display(), *back, {"Return"});
        EXPECT_TRUE(onlyMainWindowLeft(x.display(), *mainWindow)) << "the message box stays";
    }
    // The main window answers again: the About box opens once more.
    test::chooseFirstHelpCommand(x.display(), *mainWindow);
    EXPECT_TRUE(test::waitForWindow(x.display(), test::kAboutBoxTitle));
    EXPECT_TRUE(merivand->running());
}

INSTANTIATE_TEST_SUITE_P(, NoMinimise, ::testing::Values(test::WindowManager::Openbox),
                         [](const auto& info) { return test::windowManagerName(info.param); });

} // namespace
} // namespace merivand
