#include "results/ResultListLoad.h"

#include "platform/Errors.h"
#include "support/RecordingList.h"
#include "support/WorkFileFixture.h"

#include <gtest/gtest.h>

namespace merivand {
namespace {

using test::RecordingList;
using test::WorkFileFixture;
using Entries = std::vector<std::string>;

TEST(ResultListLoad, ListsEveryDataFileLineAndSelectsTheFirst)
{
    const std::string line255(255, 'x');
    struct Case {
        const char* name;
        std::string dataFile;
        Entries entries;
        // -1 stands for no selection, which is what an empty DataFile must give, as there is no
        // entry 0 to select.
        int selected;
    };
    // Limits apply per line: of 300 bytes 255 are kept, and the next entry is "z", not the 45
    // bytes left over. A zero byte ends the shown text but not the line, so "ef" still follows.
    const Case cases[] = {
        {"three hits", "alpha\r\nbeta\r\ngamma\r\n", {"alpha", "beta", "gamma"}, 0},
        {"empty DataFile", "", {}, -1},
        {"an empty hit line", "a\r\n\r\nc\r\n", {"a", "", "c"}, 0},
        {"a line of 255 bytes shows whole", line255 + "\r\n", {line255}, 0},
        {"a line longer than 255 bytes keeps 255", std::string(300, 'y') + "\r\nz\r\n", {std::string(255, 'y'), "z"}, 0},
        // The list takes each line as a NUL-terminated text.
        {"a hit holding 0x00", std::string("ab\0cd\r\nef\r\n", 10), {"ab", "ef"}, 0},
        {"Shift JIS bytes stay bytes", "\x83\x65\x83\x58\x83\x67\r\n", {"\x83\x65\x83\x58\x83\x67"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkFileFixture f;
        f.writeData(c.dataFile);
        RecordingList list;
        loadResultList(f.state, list);
        EXPECT_EQ(list.entries, c.entries);
        EXPECT_EQ(list.selected, c.selected);
        EXPECT_EQ(f.state.dataFile.state(), TextChannel::State::Closed);
    }
}

TEST(ResultListLoad, RecordBufferHoldsTheLastLineLoaded)
{
    WorkFileFixture f;
    f.writeData("first\r\nlast\r\n");
    RecordingList list;
    loadResultList(f.state, list);
    EXPECT_EQ(f.state.recordBuffer, ShortString("last"));
}

// The record buffer ends on the last line read, whether the load ended at
// the end of the file or at a line the list refused; a load that read no
// line leaves it as it was.
TEST(ResultListLoad, RecordBufferEndsOnTheLastLineRead)
{
    struct Case {
        const char* name;
        std::string dataFile;
        int listTakes; // entries the list takes before it refuses one
        const char* recordBuffer;
    };
    // With room for two entries, "three" is read into the buffer before the list refuses it, and
    // "four" is never read.
    const Case cases[] = {
        {"the whole file, a long line first", std::string(300, 'y') + "\r\nz\r\n", 10, "z"},
        {"an empty last line", "a\r\n\r\n", 10, ""},
        {"no line", "", 10, "before"},
        {"a refused line", "one\r\ntwo\r\nthree\r\nfour\r\n", 2, "three"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkFileFixture f;
        f.writeData(c.dataFile);
        // A value no DataFile here contains, so that a load without lines can be told from one
        // that cleared the buffer.
        f.state.recordBuffer = "before";
        RecordingList list(c.listTakes);
        // Just the refused line throws. The exception is swallowed because the buffer is what
        // counts here, and it is checked after both outcomes.
        try {
            loadResultList(f.state, list);
        } catch (const EOutOfResources&) {
        }
        EXPECT_EQ(f.state.recordBuffer, c.recordBuffer);
    }
}

TEST(ResultListLoad, MissingDataFileLeavesAnEmptyListWithNothingSelected)
{
    WorkFileFixture f;
    RecordingList list;
    try {
        loadResultList(f.state, list);
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.code(), io::kFileNotFound);
    }
    EXPECT_TRUE(list.entries.empty());
    // No selection was even tried, which an index of -1 alone would not show.
    EXPECT_TRUE(list.selects.empty());
}

TEST(ResultListLoad, RefusedLineKeepsTheLinesBeforeAndTheChannelOpen)
{
    WorkFileFixture f;
    f.writeData("one\r\ntwo\r\nthree\r\n");
    RecordingList list(2);
    EXPECT_THROW(loadResultList(f.state, list), EOutOfResources);
    EXPECT_EQ(list.entries, (Entries{"one", "two"}));
    EXPECT_TRUE(list.selects.empty());
    // The exception leaves the load before the close, unlike a full load, which ends with the
    // channel Closed.
    EXPECT_EQ(f.state.dataFile.state(), TextChannel::State::Reading);
}

} // namespace
} // namespace merivand
