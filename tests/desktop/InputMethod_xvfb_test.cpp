// A Japanese input method typing into the desktop window's search box, as
// a person types: romaji converted by mozc under ibus (in a D-Bus session
// of its own), the Return that commits the conversion starting no search,
// the next Return searching for the converted word.
#include "app/ProgramUnderX.h"

#include "support/OrdinaryUser.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace merivand {
namespace {

using namespace std::chrono_literals;
using test::readFile;
using test::writeFile;

class InputMethod : public test::ProgramUnderX {
protected:
    void SetUp() override
    {
        ProgramUnderX::SetUp();
        // The session runs as "nobody" when the tests run as root.
        ASSERT_EQ(::chmod(tmp.path().c_str(), 0711), 0);
        ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
        for (const std::string& folder : {home, runtime})
            ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        for (const std::string& folder : {docs, work, home, runtime})
            test::giveToOrdinaryUser(folder);
        // UTF-8 text, in the settings' first [Default] section.
        std::string settings = test::searchSettings(docs, work, "[Search]\r\nAnyLineEnd=1\r\n[View]\r\nDesktop=1\r\n");
        settings.insert(settings.find("[Install]"), "CodePage=65001\r\n");
        writeFile(tmp.file("merivand.INI"), settings);
        ASSERT_EQ(::chmod(tmp.file("merivand.INI").c_str(), 0644), 0);
        env.emplace_back("HOME", home);
        env.emplace_back("XDG_STATE_HOME", home + "/state");
        env.emplace_back("XDG_CONFIG_HOME", home + "/config");
        env.emplace_back("XDG_CACHE_HOME", home + "/cache");
        env.emplace_back("XDG_RUNTIME_DIR", runtime);
        env.emplace_back("DBUS_SESSION_BUS_ADDRESS", "");
    }

    std::string clipboard() const
    {
        return test::runCommand({"xclip", "-o", "-selection", "clipboard"}, {{"DISPLAY", x.display()}}, 10s).output;
    }

    const std::string home = tmp.file("home");
    const std::string runtime = tmp.file("session");
};

TEST_P(InputMethod, RomajiConvertedInTheBoxIsSearchedAndTheCommittingReturnSearchesNothing)
{
    // Whichever word mozc offers first for "kanji", a line holds it.
    writeFile(docs + "/A.TXT", "漢字\n感じ\n幹事\n");
    ASSERT_EQ(::chmod((docs + "/A.TXT").c_str(), 0644), 0);
    merivand.emplace(std::vector<std::string>{MERIVAND_SOURCE_DIR "/tests/desktop/ime-session.sh", program},
                     env, tmp.path());
    const std::optional<std::string> window = test::waitForWindow(x.display(), test::kDesktopWindowTitle);
    ASSERT_TRUE(window) << "no desktop window";
    const std::string history = home + "/state/merivand/history";

    // Zenkaku_Hankaku turns the input method on; Space converts, Return
    // commits.  BackSpace then takes the last character of the word, and
    // with the input method off again Return searches: had the committing
    // Return searched, the history would hold the whole word before it.
    test::typeKeys(x.display(), *window,
                   {"Zenkaku_Hankaku", "k", "a", "n", "j", "i", "space", "Return", "BackSpace", "Zenkaku_Hankaku",
                    "Return"});
    ASSERT_TRUE(test::waitUntil([&] { return test::fileExists(history); }, 60s)) << "nothing was searched";
    const std::string searched = readFile(history);
    ASSERT_EQ(searched.size(), 4u) << searched; // one character of three bytes, LF
    const std::string word = searched.substr(0, 3);
    EXPECT_NE(std::string("漢感幹").find(word), std::string::npos) << searched;

    // The hit is the line of the converted word.
    EXPECT_TRUE(test::waitUntil([&] {
        test::typeKeys(x.display(), *window, {"ctrl+c"});
        const std::string copied = clipboard();
        return copied.starts_with(docs + "/A.TXT:") && copied.find(word) != std::string::npos;
    }, 30s)) << clipboard();

    test::typeKeys(x.display(), *window, {"ctrl+q"});
    EXPECT_EQ(merivand->waitForExit(60s), std::optional<int>(0));
}

INSTANTIATE_TEST_SUITE_P(, InputMethod, ::testing::ValuesIn(test::kEveryWindowManager),
                         [](const auto& info) { return test::windowManagerName(info.param); });

} // namespace
} // namespace merivand
