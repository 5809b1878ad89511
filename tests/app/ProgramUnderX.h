#pragma once

#include "ProcessTestSupport.h"

#include "support/SearchSettings.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace merivand::test {

// The program copied into a temporary directory, with docs/ to search,
// work/ for the work files and a private runtime directory, on an X server
// of its own, bare or under a window manager (the test's parameter).
class ProgramUnderX : public ::testing::TestWithParam<WindowManager> {
protected:
    // The X server's screen.
    static constexpr int kScreenWidth = 1024;
    static constexpr int kScreenHeight = 768;

    void SetUp() override
    {
        ASSERT_TRUE(x.started()) << "Xvfb or its window manager did not start";
        for (const std::string& d : {docs, work, tmp.file("runtime")})
            ASSERT_EQ(::mkdir(d.c_str(), 0700), 0) << d;
        env = x.environment();
        env.emplace_back("XDG_RUNTIME_DIR", tmp.file("runtime"));
    }

    // Starts the program in the temporary directory, waits for its main
    // window and searches for `text` from it.  A fatal failure when the
    // main window does not come: callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void startAndSearchFor(const std::string& text)
    {
        merivand.emplace(std::vector<std::string>{program}, env, tmp.path());
        const std::optional<std::string> mainWindow = waitForWindow(x.display(), kMainWindowTitle);
        ASSERT_TRUE(mainWindow) << "no main window";
        searchFromMainWindow(x.display(), *mainWindow, text);
    }

    XvfbServer x{GetParam(), std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24"};
    TempDir tmp;
    const std::string program = installProgramCopy(tmp.path());
    const std::string docs = tmp.file("docs");
    const std::string work = tmp.file("work");
    Environment env;
    // The program once started; last, so that it ends before its X server
    // and its directory go.
    std::optional<ChildProcess> merivand;
};

} // namespace merivand::test
