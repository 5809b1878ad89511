// The whole program as a real process on a private X server.
#include "ProcessTestSupport.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace merivand {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;

const std::string kMainWindow = "検索ディレクトリ指定";

// Run once on a bare X server and once under a window manager.
class ProgramProcess : public ::testing::TestWithParam<test::WindowManager> {
protected:
    test::XvfbServer x{GetParam()};
    test::TempDir tmp;
    std::string program;
    test::Environment env;

    void SetUp() override
    {
        ASSERT_TRUE(x.started()) << "Xvfb or its window manager did not start";
        program = test::installProgramCopy(tmp.path());
        ASSERT_EQ(::mkdir(tmp.file("data").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(tmp.file("runtime").c_str(), 0700), 0);
        env = x.environment();
        env.emplace_back("XDG_RUNTIME_DIR", tmp.file("runtime"));
    }
};

TEST_P(ProgramProcess, OpensItsWindowAndASecondStartEndsAtOnce)
{
    test::writeFile(tmp.file("merivand.INI"), "[Default]\r\nDefaultDir=" + tmp.file("data") + "\r\n");
    ChildProcess first({program}, env, tmp.path());
    const std::optional<std::string> window = test::waitForWindow(x.display(), kMainWindow);
    ASSERT_TRUE(window.has_value()) << "the main window did not appear";
    // The caption is exactly the window's own: nothing of the application
    // title is appended to it.
    const test::CommandResult name = test::runCommand(
        {"xprop", "-id", *window, "-notype", "_NET_WM_NAME"}, x.environment());
    EXPECT_EQ(name.output, "_NET_WM_NAME = \"" + kMainWindow + "\"\n");

    ChildProcess second({program}, env, tmp.path());
    EXPECT_EQ(second.waitForExit(60s), std::optional<int>(0));
    // The first runs on, still with its one window, and the second showed none.
    EXPECT_TRUE(first.running());
    EXPECT_EQ(test::findWindows(x.display(), kMainWindow).size(), 1u);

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
    EXPECT_TRUE(test::findWindows(x.display(), kMainWindow).empty());

    test::typeKeys(x.display(), *box, {"Return"});
    const std::optional<std::string> window = test::waitForWindow(x.display(), kMainWindow);
    ASSERT_TRUE(window.has_value());
    EXPECT_TRUE(first.running());
}

INSTANTIATE_TEST_SUITE_P(, ProgramProcess, ::testing::ValuesIn(test::kEveryWindowManager),
                         [](const auto& info) { return test::windowManagerName(info.param); });

} // namespace
} // namespace merivand
