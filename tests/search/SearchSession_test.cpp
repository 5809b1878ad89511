/*
 * Checks the rules a search session keeps between its window's events, without running a search.
 * The history and focus tests drive it through tables of cases, the close test through a fixed
 * order of calls: begin a run, hold the close, let the watch ask, end the run. Each test builds
 * its own fixture, so nothing carries over from one test to another.
 */
#include "search/SearchSession.h"

#include "app/ProgramState.h"
#include "search/ProgressWatch.h"
#include "search/SearchProgress.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace merivand {
namespace {

// The session of a window whose drives come from a mount table that does
// not exist: only the lists' rules matter here.
struct SessionFixture {
    ProgramState state;
    // Must stay below state: members are built in declaration order, and the session is
    // constructed with state.
    SearchSession session{state, "/nonexistent/merivand.INI", "/nonexistent/mounts"};
};

std::vector<ShortString> shortStrings(const std::vector<std::string>& texts)
{
    // Picks the vector's range constructor, which builds one ShortString per text; no texts give
    // an empty history.
    return {texts.begin(), texts.end()};
}

TEST(SearchSession, TheHistoryWalkCountsTheEntriesAndAddsANewText)
{
    struct Case {
        const char* name;
        std::vector<std::string> entries;
        std::string text;
        bool added;
    };
    const Case cases[] = {
        {"empty history", {}, "abc", true},
        {"new text", {"one", "two"}, "abc", true},
        {"first entry", {"abc", "two"}, "abc", false},
        {"last entry", {"one", "abc"}, "abc", false},
        // The history's bytes are compared as bytes: letter case counts.
        {"other case", {"ABC"}, "abc", true},
        {"empty text, none empty", {"one"}, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionFixture f;
        // A stale value that matches no case's count, so the walk must overwrite it, even with 0
        // for the empty history.
        f.state.fileIndex = 99;
        EXPECT_EQ(f.session.walkHistory(shortStrings(c.entries), ShortString(c.text)), c.added);
        // The count is of all entries, wherever the match lies, and leaves out the new text: "abc"
        // found first in {"abc", "two"} still gives 2, as does "abc" added to {"one", "two"}.
        EXPECT_EQ(f.state.fileIndex, static_cast<std::int16_t>(c.entries.size()));
    }
}

TEST(SearchSession, OnlyTabAndShiftTabSelectTheWholeSearchText)
{
    struct Case {
        Qt::FocusReason reason;
        bool selectsAll;
    };
    const Case cases[] = {
        {Qt::TabFocusReason, true},         {Qt::BacktabFocusReason, true},
        {Qt::MouseFocusReason, false},      {Qt::ActiveWindowFocusReason, false},
        {Qt::ShortcutFocusReason, false},   {Qt::PopupFocusReason, false},
        {Qt::OtherFocusReason, false},
    };
    // One session serves all cases, so the mouse focus after Backtab also shows that a later focus
    // clears the selection.
    SessionFixture f;
    EXPECT_FALSE(f.session.selectsWholeSearchText()) << "before any focus";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        f.session.noteSearchBoxFocus(c.reason);
        EXPECT_EQ(f.session.selectsWholeSearchText(), c.selectsAll);
    }
}

TEST(SearchSession, ACloseWithoutARunIsNotHeld)
{
    SessionFixture f;
    EXPECT_FALSE(f.session.running());
    EXPECT_FALSE(f.session.holdClose());
}

TEST(SearchSession, ACloseDuringARunStopsItAndIsCarriedOutAtItsEnd)
{
    SessionFixture f;
    QWidget over;
    ProgressWatch watch(over);
    f.session.beginRun(watch);
    EXPECT_TRUE(f.session.running());
    // Asked before the close, so that the true answer below can only come from holdClose.
    EXPECT_FALSE(watch.stopRequested(SearchProgress{}));

    EXPECT_TRUE(f.session.holdClose());
    EXPECT_TRUE(watch.stopRequested(SearchProgress{})) << "the run stops at its next question";
    EXPECT_TRUE(f.session.endRun()) << "the caller closes the window now";
    EXPECT_FALSE(f.session.running());

    // The next run starts with no close pending.
    f.session.beginRun(watch);
    EXPECT_FALSE(f.session.endRun());
}

TEST(SearchSession, TheDirectoryListFeedsTheSessionsFileList)
{
    SessionFixture f;
    // Compares addresses: an equal copy of the list would not do.
    EXPECT_EQ(f.session.directoryList().fileList(), &f.session.fileList());
}

} // namespace
} // namespace merivand
