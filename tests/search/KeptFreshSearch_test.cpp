#include "search/SearchCommand.h"

#include "index/LiveIndex.h"
#include "results/Tfrm_STREDIT.h"
#include "settings/StartSettings.h"
#include "support/FindChild.h"
#include "support/ScopedEnvironment.h"
#include "support/SearchWindowFixture.h"
#include "support/WhenShown.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

namespace merivand {
namespace {

// The search window with [Search] Index=1: after a search the folder is
// watched, and an edit in it is read into the index in the background
// before the next search, which finds what the edit made.
class KeptFreshSearch : public test::SearchWindowFixture {
protected:
    std::string search(const std::string& searchString)
    {
        test::WhenShown<Tfrm_STREDIT> list(
            [](Tfrm_STREDIT& w) { QTest::mouseClick(test::child<QPushButton>(w, "Btn_Exit"), Qt::LeftButton); });
        window->setSearchText(ShortString(searchString));
        clickExec();
        return workFile("DATA.TXT");
    }

    test::ScopedEnvironment cacheHome{{{"XDG_CACHE_HOME", tmp.file("cache")}}};
};

TEST_F(KeptFreshSearch, AnEditAfterASearchIsReadBeforeTheNext)
{
    test::writeFile(docs + "/A.TXT", "a needle\r\nhay\r\n");
    test::writeFile(docs + "/B.TXT", "hay\r\n");
    writeSettings(settings("[Search]\r\nIndex=1\r\n"));
    state.start = readStartSettings(settingsFile);
    open();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(search("needle"), "a needle\r\n");
    ASSERT_TRUE(state.liveIndex);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.liveIndex->refreshes() >= 1; }, 30000));
    {
        std::ofstream appended(docs + "/B.TXT", std::ios::app | std::ios::binary);
        appended << "another needle\r\n";
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.liveIndex->refreshes() >= 2; }, 30000));
    EXPECT_EQ(search("needle"), "a needle\r\nanother needle\r\n");
    EXPECT_EQ(state.liveIndex->lostReason(), "");
}

} // namespace
} // namespace merivand
