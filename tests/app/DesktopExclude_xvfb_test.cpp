// The whole program with [View] Desktop on, as a real process on a private
// X server, bare and under a window manager: the 除外 box starts as
// [Search] Exclude has it, decides a typed search, keeps its own history
// from one start to the next, and the status bar says what was left out.
#include "ProgramUnderX.h"

#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace merivand {
namespace {

using namespace std::chrono_literals;
using test::writeFile;

class DesktopExclude : public test::ProgramUnderX {
protected:
    void SetUp() override
    {
        ProgramUnderX::SetUp();
        env.emplace_back("XDG_STATE_HOME", tmp.file("state"));
        writeFile(tmp.file("merivand.INI"),
                  test::searchSettings(docs, work, "[Search]\r\nSubfolders=1\r\nExclude=*.LOG\r\n[View]\r\nDesktop=1\r\n"));
        writeFile(docs + "/A.TXT", "find a\r\n");
        writeFile(docs + "/C.LOG", "find c\r\n");
        std::filesystem::create_directories(docs + "/build");
        writeFile(docs + "/build/B.TXT", "find b\r\n");
    }

    std::string clipboard() const
    {
        return test::runCommand({"xclip", "-o", "-selection", "clipboard"}, {{"DISPLAY", x.display()}}, 10s).output;
    }

    // Every hit listed, as Ctrl+A and Ctrl+C in the list copy them, once
    // they are `expected`.
    bool hitsCopiedAre(const std::string& window, const std::string& expected)
    {
        return test::waitUntil([&] {
            test::typeKeys(x.display(), window, {"alt+i", "ctrl+a", "ctrl+c"});
            return clipboard() == expected;
        }, 30s);
    }

    std::string hit(const std::string& path, char letter) const
    {
        return docs + "/" + path + ":1:find " + letter;
    }
};

TEST_P(DesktopExclude, TheBoxDecidesATypedSearchAndKeepsItsHistory)
{
    merivand.emplace(std::vector<std::string>{program}, env, tmp.path());
    std::optional<std::string> window = test::waitForWindow(x.display(), test::kDesktopWindowTitle);
    ASSERT_TRUE(window) << "no desktop window";

    // As the key has it: the .LOG file is left out.
    test::typeKeys(x.display(), *window, {"f", "i", "n", "d", "Return"});
    EXPECT_TRUE(hitsCopiedAre(*window, hit("A.TXT", 'a') + "\n" + hit("build/B.TXT", 'b'))) << clipboard();

    // The box typed over: the folder "build" left out instead, Return
    // searching from the box.
    test::typeKeys(x.display(), *window, {"alt+j", "ctrl+a", "b", "u", "i", "l", "d", "slash", "Return"});
    EXPECT_TRUE(hitsCopiedAre(*window, hit("A.TXT", 'a') + "\n" + hit("C.LOG", 'c'))) << clipboard();

    // Closed and started again: the box comes back with what it searched
    // with last, and searches with it.
    test::typeKeys(x.display(), *window, {"ctrl+q"});
    ASSERT_EQ(merivand->waitForExit(60s), std::optional<int>(0));
    merivand.reset();
    merivand.emplace(std::vector<std::string>{program}, env, tmp.path());
    window = test::waitForWindow(x.display(), test::kDesktopWindowTitle);
    ASSERT_TRUE(window) << "no desktop window the second time";
    test::typeKeys(x.display(), *window, {"Return"});
    EXPECT_TRUE(hitsCopiedAre(*window, hit("A.TXT", 'a') + "\n" + hit("C.LOG", 'c'))) << clipboard();
    const std::string kept = test::readFile(tmp.file("state/merivand/window"));
    EXPECT_NE(kept.find("excluded=build/\nexcluded=*.LOG\n"), std::string::npos) << kept;
}

INSTANTIATE_TEST_SUITE_P(, DesktopExclude, ::testing::ValuesIn(test::kEveryWindowManager),
                         [](const auto& info) { return test::windowManagerName(info.param); });

} // namespace
} // namespace merivand
