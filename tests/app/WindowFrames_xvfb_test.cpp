// The whole program on a private X server, once bare and once under a
// window manager that frames its windows: every window's frame (client
// area plus the frame extents the window manager reports) lies where the
// window's design puts it.
#include "ProgramUnderX.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace merivand {
namespace {

using namespace std::chrono_literals;
using test::WindowFrame;

// A window's frame as its design gives it.
struct Outer {
    int x, y, width, height;
};

// Run once on a bare X server and once under a window manager.
class WindowFrames : public test::ProgramUnderX {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramUnderX::SetUp());
        test::writeFile(docs + "/A.TXT", "one\r\ntwo find\r\n");
        test::writeFile(tmp.file("merivand.INI"), test::searchSettings(docs, work));
    }

    // The frame of the window named `name` once it is up.
    WindowFrame frameOf(const std::string& name)
    {
        const std::optional<std::string> window = test::waitForWindow(x.display(), name);
        if (!window) {
            ADD_FAILURE() << "no window " << name;
            return {};
        }
        const std::optional<WindowFrame> frame = test::readWindowFrame(x.display(), *window);
        if (!frame)
            ADD_FAILURE() << "no geometry for " << name;
        return frame.value_or(WindowFrame{});
    }

    // Under the window manager every window has a frame; bare, none.
    void expectFramed(const WindowFrame& frame) const
    {
        if (GetParam() == test::WindowManager::None)
            EXPECT_EQ(frame.left + frame.right + frame.top + frame.bottom, 0);
        else
            EXPECT_GT(frame.top, 0);
    }

    void expectOuter(const std::string& name, const Outer& designed)
    {
        SCOPED_TRACE(name);
        const WindowFrame frame = frameOf(name);
        expectFramed(frame);
        EXPECT_EQ(frame.outerX(), designed.x);
        EXPECT_EQ(frame.outerY(), designed.y);
        EXPECT_EQ(frame.outerWidth(), designed.width);
        EXPECT_EQ(frame.outerHeight(), designed.height);
    }
};

TEST_P(WindowFrames, EveryWindowsFrameLiesAsDesigned)
{
    merivand.emplace(std::vector<std::string>{program}, env, tmp.path());
    const std::optional<std::string> mainWindow = test::waitForWindow(x.display(), test::kMainWindowTitle);
    ASSERT_TRUE(mainWindow) << "no main window";
    expectOuter(test::kMainWindowTitle, {276, 215, 481, 359});

    // The About box, the Help menu's first command: it keeps its client
    // area and its frame is centred on the screen.
    test::chooseFirstHelpCommand(x.display(), *mainWindow);
    {
        SCOPED_TRACE(test::kAboutBoxTitle);
        const WindowFrame about = frameOf(test::kAboutBoxTitle);
        expectFramed(about);
        EXPECT_EQ(about.width, 314);
        EXPECT_EQ(about.height, 275);
        EXPECT_EQ(about.outerX(), (kScreenWidth - about.outerWidth()) / 2);
        EXPECT_EQ(about.outerY(), (kScreenHeight - about.outerHeight()) / 2);
    }
    if (const auto about = test::findWindows(x.display(), test::kAboutBoxTitle); !about.empty())
        test::typeKeys(x.display(), about.front(), {"Return"});
    ASSERT_TRUE(test::waitUntilGone(x.display(), test::kAboutBoxTitle));

    // A search for "find" opens the result list.
    test::searchFromMainWindow(x.display(), *mainWindow, "find");
    expectOuter(test::kResultListTitle, {98, 311, 807, 407});

    // Btn_Edit, which has the focus, shows the hit in the viewer.
    const auto resultList = test::findWindows(x.display(), test::kResultListTitle);
    ASSERT_FALSE(resultList.empty());
    test::typeKeys(x.display(), resultList.front(), {"space"});
    expectOuter(test::literalPattern(docs + "/A.TXT"), {59, 152, 800, 600});
    EXPECT_TRUE(merivand->running());
}

INSTANTIATE_TEST_SUITE_P(, WindowFrames, ::testing::ValuesIn(test::kEveryWindowManager),
                         [](const auto& info) { return test::windowManagerName(info.param); });

} // namespace
} // namespace merivand
