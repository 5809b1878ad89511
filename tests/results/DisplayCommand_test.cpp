/*
 * Runs the display command on a fresh work-file fixture and watches how a hit is shown, with the
 * editor and the viewer replaced by callbacks that merely note their names. A test prepares the
 * joint file and settings, passes a hit index and compares the noted calls. The pointer file is
 * the evidence of the hand-over: it receives the hit's record when a hit is selected and keeps its
 * old content when the index is -1.
 */
#include "results/DisplayCommand.h"

#include "platform/Errors.h"
#include "support/WorkFileFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace merivand {
namespace {

using test::WorkFileFixture;

struct Recorder {
    std::vector<std::string> calls;
    // Both lambdas capture this, so the Recorder must stay alive and in place for as long as the
    // returned actions can run.
    DisplayActions actions()
    {
        return {.launchEditor = [this] { calls.push_back("editor"); },
                .openViewer = [this] { calls.push_back("viewer"); }};
    }
};

TEST(DisplayCommand, EditorUseChoosesTheEditorOrTheViewer)
{
    struct Case {
        const char* settings;
        const char* action;
    };
    // A number other than 0 picks the editor, -1 included; a missing key or a value that is no
    // number acts like 0.
    const Case cases[] = {
        {"", "viewer"},
        {"[Editor]\r\nEditorUse=0\r\n", "viewer"},
        {"[Editor]\r\nEditorUse=1\r\n", "editor"},
        {"[Editor]\r\nEditorUse=-1\r\n", "editor"},
        {"[Editor]\r\nEditorUse=yes\r\n", "viewer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        WorkFileFixture f;
        f.writeSettings(c.settings);
        f.writeJoint("/d/a.txt,3\r\n");
        Recorder recorder;
        runDisplayCommand(f.state, 0, recorder.actions());
        EXPECT_EQ(recorder.calls, std::vector<std::string>{c.action});
        // The hand-over comes first, whichever way the hit is shown.
        EXPECT_EQ(f.pointer(), "/d/a.txt,3\r\n");
    }
}

TEST(DisplayCommand, ReadsEditorUseAnewEveryTime)
{
    WorkFileFixture f;
    f.writeJoint("/d/a.txt,3\r\n");
    Recorder recorder;
    runDisplayCommand(f.state, 0, recorder.actions());
    // State and hit stay the same, so a value kept from the first run would show here as a second
    // "viewer".
    f.writeSettings("[Editor]\r\nEditorUse=1\r\n");
    runDisplayCommand(f.state, 0, recorder.actions());
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"viewer", "editor"}));
}

TEST(DisplayCommand, NothingSelectedDoesNothing)
{
    WorkFileFixture f;
    f.writePointer("/d/keep.txt,5\r\n");
    f.state.recordBuffer = "last DataFile line";
    Recorder recorder;
    // No JointFile at all: not even opened, so no error either.
    runDisplayCommand(f.state, -1, recorder.actions());
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(f.pointer(), "/d/keep.txt,5\r\n");
    EXPECT_EQ(f.state.jointFile.state(), TextChannel::State::Closed);
}

TEST(DisplayCommand, WithoutASettingsObjectShowsTheViewer)
{
    WorkFileFixture f;
    f.writeSettings("[Editor]\r\nEditorUse=1\r\n");
    // The file still asks for the editor, so a "viewer" result comes from the missing object
    // alone.
    f.state.settings.reset();
    f.writeJoint("/d/a.txt,3\r\n");
    Recorder recorder;
    runDisplayCommand(f.state, 0, recorder.actions());
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"viewer"});
}

TEST(DisplayCommand, FailedHandOverShowsNothing)
{
    WorkFileFixture f; // no JointFile
    Recorder recorder;
    EXPECT_THROW(runDisplayCommand(f.state, 0, recorder.actions()), EInOutError);
    EXPECT_TRUE(recorder.calls.empty());
}

} // namespace
} // namespace merivand
