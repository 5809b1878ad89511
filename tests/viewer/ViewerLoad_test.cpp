/*
 * Runs loadViewer against a recording list, without a window, and checks the index arithmetic of
 * hitEntryIndex on its own. A test writes a text file and a pointer line of the form "path,line",
 * runs the load, then compares the entries, the selection, the captions and the parsed state.
 * Table rows that load a file each build a fresh Viewer, because the parsed path and line number
 * stay in the state from one run to the next. The tests that do run the load again on one Viewer
 * look at what is carried over or replaced.
 */
#include "viewer/ViewerLoad.h"

#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/LineSource.h"
#include "support/RecordingList.h"
#include "support/WorkFileFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace merivand {
namespace {

using test::RecordingList;
using test::WorkFileFixture;
using Entries = std::vector<std::string>;

// A viewer's surroundings: the work files, a list and the captions set.
struct Viewer {
    WorkFileFixture f;
    RecordingList list;
    // Grows by one for each caption set and is not cleared between runs, so a test can tell no
    // caption from one, and one from two.
    std::vector<std::string> captions;

    // The default, 1,073,741,824 entries, is far above the 40,000 lines of the longest file here,
    // so a line is refused only where a test passes a small capacity.
    explicit Viewer(int capacity = 1 << 30) : list(capacity) {}

    // The bytes are given as they should stand in the file, line ends included; the returned path
    // is what goes before the comma of the pointer line.
    std::string file(const std::string& name, const std::string& bytes)
    {
        const std::string path = f.dir.file(name);
        test::writeFile(path, bytes);
        return path;
    }
    // One run of the load. An error passes through to the caller, so a test that calls this
    // directly fails if the load raises one.
    void load()
    {
        loadViewer(f.state, list, [this](const std::string& c) { captions.push_back(c); });
    }
    // The message of the error the load raises, as UTF-8; empty if none.
    std::string loadError()
    {
        // Only ProgramError counts as an expected failure; another exception type leaves this
        // method and fails the test.
        try {
            load();
        } catch (const ProgramError& e) {
            return toDisplayUtf8(e.message());
        }
        return {};
    }
};

std::string numberedLines(int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    return text;
}

TEST(ViewerLoad, ListsTheFileAndSelectsTheHitLine)
{
    struct Case {
        const char* lineText; // after the comma
        int fileLines;
        // The entry's index, one less than the line number, or -1 when nothing is selected.
        int selected;
    };
    // "$A" is hexadecimal for 10 and so selects entry 9. The rows that reach 32,767 and beyond
    // need a file of 40,000 lines, since an index past the last entry would select nothing.
    const Case cases[] = {
        {"7", 10, 6},
        {"1", 10, 0},
        {"10", 10, 9},
        {"11", 10, -1},    // past the end
        {"0", 10, -1},
        {"-1", 10, -1},
        {"-5", 10, -1},
        {" 7", 10, 6},     // leading spaces are skipped
        {"+3", 10, 2},
        {"$A", 10, 9},
        // 16-bit arithmetic: -32768 - 1 is 32767.
        {"-32768", 40'000, 32'767},
        // Not the low 16 bits (3): the line itself, which this file lacks.
        {"65539", 10, -1},
        // The search run writes true line numbers past 32,767.
        {"32768", 40'000, 32'767},
        {"40000", 40'000, 39'999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineText);
        Viewer v;
        const std::string path = v.file("A.TXT", numberedLines(c.fileLines));
        v.f.writePointer(path + "," + c.lineText + "\r\n");
        v.load();
        // Must hold before front() and back() are called, which are undefined on an empty vector.
        ASSERT_EQ(v.list.count(), c.fileLines);
        EXPECT_EQ(v.list.entries.front(), "line 1");
        EXPECT_EQ(v.list.entries.back(), "line " + std::to_string(c.fileLines));
        EXPECT_EQ(v.list.selected, c.selected);
        EXPECT_EQ(v.captions, Entries{path});
        EXPECT_EQ(v.f.state.viewFile, ShortString(path));
        EXPECT_EQ(v.f.state.pointerFile.state(), TextChannel::State::Closed);
        EXPECT_EQ(v.f.state.viewerChannel.state(), TextChannel::State::Closed);
    }
}

// The PointerFile's hit location is read whole, however long its path: the
// file is shown, its hit line selected, the caption its whole path.
TEST(ViewerLoad, AHitLocationOfAnyLengthIsReadWhole)
{
    // 256 is one more than the 255 bytes at which a listed line is cut by default; 4000 stays
    // below the 4096 bytes Linux allows a path.
    for (const std::size_t length : {256u, 300u, 4000u}) {
        SCOPED_TRACE(length);
        Viewer v;
        std::string folder = v.f.dir.path();
        // Adds folders of 200 bytes, slash included, until at most 200 bytes are left for the file
        // name, as one name may have no more than 255. For length 300 and a start of 20 bytes, the
        // folder grows to 220 and the name gets 79. The fixture's own path has to leave room for a
        // name within 256 bytes.
        while (folder.size() + 1 + 200 < length)
            folder += "/" + std::string(200 - 1, 'd');
        const std::string path = folder + "/" + std::string(length - folder.size() - 1, 'f');
        ASSERT_EQ(path.size(), length);
        std::filesystem::create_directories(folder);
        test::writeFile(path, numberedLines(20));
        v.f.writePointer(path + ",12\r\n");
        v.load();
        EXPECT_EQ(v.list.count(), 20);
        EXPECT_EQ(v.list.selected, 11);
        EXPECT_EQ(v.captions, Entries{path});
        EXPECT_EQ(v.f.state.viewFile, path);
        EXPECT_EQ(v.f.state.lineNo, 12);
    }
}

TEST(ViewerLoad, HitEntryIndexIn16BitArithmetic)
{
    struct Case {
        std::int16_t lineNo;
        // The full parsed number, where lineNo holds its low 16 bits: 65539 - 65536 is 3, 40000 -
        // 65536 is -25536, and -40000 + 65536 is 25536.
        std::optional<std::int32_t> parsed;
        int index;
    };
    const Case cases[] = {
        {1, 1, 0},
        {0, 0, -1},
        {-32768, -32768, 32767},
        {-32768, std::nullopt, 32767}, // kept from an earlier parse
        {7, std::nullopt, 6},
        {3, 65539, 65538},             // beyond 16 bits: the true line
        {-25536, 40000, 39999},
        {25536, -40000, 25535},        // negative beyond 16 bits: low bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lineNo);
        EXPECT_EQ(hitEntryIndex(c.lineNo, c.parsed), c.index);
    }
}

TEST(ViewerLoad, LinesFollowTheReadingRules)
{
    struct Case {
        const char* name;
        std::string bytes;
        Entries entries;
    };
    // The literal with 0x1A is split in two because a hex escape takes every hex digit after it,
    // and the "c" would become part of the number.
    const Case cases[] = {
        {"empty file", "", {}},
        {"LF alone ends no line", "a\nb\nc\n", {"a\nb\nc\n"}},
        {"a line of 300 bytes keeps 255", std::string(300, 'q') + "\r\nx", {std::string(255, 'q'), "x"}},
        {"empty lines stay", "a\r\n\r\nb\r\n", {"a", "", "b"}},
        {"nothing after 0x1A", "a\r\nb\x1A" "c\r\n", {"a", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Viewer v;
        const std::string path = v.file("A.TXT", c.bytes);
        v.f.writePointer(path + ",1\r\n");
        v.load();
        EXPECT_EQ(v.list.entries, c.entries);
        EXPECT_EQ(v.list.selected, c.entries.empty() ? -1 : 0);
    }
}

// The list's rules come from the run that wrote it, so the hit's line
// number names the same line in the viewer.
TEST(ViewerLoad, LinesFollowTheRulesOfTheRunThatMadeTheList)
{
    // 300 + 6 + 69,694 bytes make 70,000, which is past both 255 and 65,535; "needle" begins
    // beyond the point where a cut line would end.
    const std::string longLine = std::string(300, 'a') + "needle" + std::string(70'000 - 306, 'b');
    struct Case {
        const char* name;
        SearchRules rules;
        std::string bytes;
        int lineNumber;
        Entries entries;
    };
    const Case cases[] = {
        {"LF ends lines", {.anyLineEnd = true}, "a\nb\r\nc\rhit\n", 4, {"a", "b", "c", "hit"}},
        {"a line is shown whole", {.wholeLine = true}, "x\r\n" + longLine + "\r\n", 2, {"x", longLine}},
        {"both", {.anyLineEnd = true, .wholeLine = true}, "x\n" + longLine + "\n", 2, {"x", longLine}},
        {"the other rules change no line", {.wholeCharacters = true, .subfolders = true}, "a\nb\r\n", 1, {"a\nb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Viewer v;
        // Has to be set before the load, which takes the rules from the state.
        v.f.state.listRules = c.rules;
        const std::string path = v.file("A.TXT", c.bytes);
        v.f.writePointer(path + "," + std::to_string(c.lineNumber) + "\r\n");
        v.load();
        EXPECT_EQ(v.list.entries, c.entries);
        EXPECT_EQ(v.list.selected, c.lineNumber - 1);
    }
}

// A split at the first comma of the file name would leave "b.txt,4" to be converted as the line
// number.
TEST(ViewerLoad, PathIsEverythingBeforeTheLastComma)
{
    Viewer v;
    const std::string path = v.file("a,b.txt", numberedLines(5));
    v.f.writePointer(path + ",4\r\n");
    v.load();
    EXPECT_EQ(v.f.state.viewFile, ShortString(path));
    EXPECT_EQ(v.f.state.lineNo, 4);
    EXPECT_EQ(v.list.selected, 3);
}

// What has changed shows how far the run came: the path is stored first, then the line number,
// then the caption is set, and only then is the file opened. With "@,7 " the path is new but the
// number is still 2; with a missing file both are new and the caption is set.
TEST(ViewerLoad, FailuresEndTheRunAtTheirStep)
{
    struct Case {
        const char* name;
        std::string pointerLine;   // "@" stands for the path of A.TXT
        bool pointerFileExists;
        std::string message;
        std::string viewFile;      // "@" as above
        std::int16_t lineNo;
        bool captionSet;
    };
    const Case cases[] = {
        {"PointerFile missing", "", false, "ファイルが見つかりません", "/old.txt", 2, false},
        {"line number with a trailing space", "@,7 \r\n", true, "'7 ' は整数ではありません", "@", 2, false},
        {"no comma at all", "README\r\n", true, "'README' は整数ではありません", "", 2, false},
        {"comma as last byte", "@,\r\n", true, "'' は整数ではありません", "@", 2, false},
        {"file named by ViewFile missing", "@.missing,3\r\n", true, "ファイルが見つかりません", "@.missing", 3, true},
        {"ViewFile in a missing directory", "@/sub/x.txt,3\r\n", true, "不正なファイル名です", "@/sub/x.txt", 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Viewer v;
        const std::string path = v.file("A.TXT", numberedLines(10));
        // Replaces the first "@" only, which is enough as no row has more than one.
        auto expand = [&](std::string text) {
            if (const auto at = text.find('@'); at != std::string::npos)
                text.replace(at, 1, path);
            return text;
        };
        // Values no row's pointer line would produce, so a field the run did not reach can be
        // recognised.
        v.f.state.viewFile = "/old.txt";
        v.f.state.lineNo = 2;
        if (c.pointerFileExists)
            v.f.writePointer(expand(c.pointerLine));
        EXPECT_EQ(v.loadError(), c.message);
        EXPECT_EQ(v.f.state.viewFile, ShortString(expand(c.viewFile)));
        EXPECT_EQ(v.f.state.lineNo, c.lineNo);
        EXPECT_EQ(v.captions.size(), c.captionSet ? 1u : 0u);
        EXPECT_TRUE(v.list.entries.empty());
        EXPECT_TRUE(v.list.selects.empty());
    }
}

// A missing folder gives a different message from a missing file in an existing folder, which the
// table above covers.
TEST(ViewerLoad, PointerFileInAMissingDirectory)
{
    Viewer v;
    v.f.movePointerFile(v.f.dir.file("gone/POINTER.TXT"));
    EXPECT_EQ(v.loadError(), "不正なファイル名です");
    EXPECT_TRUE(v.captions.empty());
}

TEST(ViewerLoad, RefusedLineKeepsTheLinesBeforeAndSelectsNothing)
{
    Viewer v(4);
    const std::string path = v.file("A.TXT", numberedLines(10));
    v.f.writePointer(path + ",2\r\n");
    EXPECT_EQ(v.loadError(), "行を挿入できません");
    EXPECT_EQ(v.list.entries, (Entries{"line 1", "line 2", "line 3", "line 4"}));
    EXPECT_TRUE(v.list.selects.empty());
    EXPECT_EQ(v.captions, Entries{path});
}

TEST(ViewerLoad, EmptyPointerLineKeepsTheLastParse)
{
    Viewer v;
    const std::string path = v.file("A.TXT", numberedLines(10));
    v.f.state.viewFile = path;
    v.f.state.lineNo = 5;
    v.f.writePointer("\r\n");
    v.load();
    EXPECT_TRUE(v.captions.empty());
    EXPECT_EQ(v.list.count(), 10);
    EXPECT_EQ(v.list.selected, 4);
}

TEST(ViewerLoad, EmptyViewFileReadsNothing)
{
    struct Case {
        const char* name;
        const char* pointerFile;
        std::int16_t lineNo;
    };
    // Without a comma the path becomes empty and the whole line is converted, so "12" succeeds
    // here where "README" raises an error.
    const Case cases[] = {
        {"empty PointerFile line, nothing parsed before", "\r\n", 0},
        {"empty PointerFile", "", 0},
        {"comma as first byte", ",3\r\n", 3},
        {"no comma, converts as a whole", "12\r\n", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Viewer v;
        v.f.writePointer(c.pointerFile);
        // Shows that the list is emptied even when no file is read.
        v.list.add("left over from before");
        v.load();
        EXPECT_TRUE(v.list.entries.empty());
        EXPECT_EQ(v.list.selected, -1);
        EXPECT_EQ(v.f.state.viewFile, ShortString(""));
        EXPECT_EQ(v.f.state.lineNo, c.lineNo);
        EXPECT_EQ(v.f.state.viewerChannel.state(), TextChannel::State::Closed);
    }
}

// The two runs of one opening: the second takes up the lines the first
// found while their file is unchanged and the rules the same; a file
// changed in between, or other rules, are read again.
TEST(ViewerLoad, SecondRunTakesUpTheLinesOfAnUnchangedFile)
{
    Viewer v;
    const std::string path = v.file("A.TXT", numberedLines(10));
    v.f.writePointer(path + ",3\r\n");
    v.load();
    // Holding the pointer keeps the first source alive, so a later one cannot get the same address
    // and pass for it.
    const std::shared_ptr<const LineSource> first = v.list.source;
    // Two null sources would compare equal below, and the test would pass without any source being
    // taken up.
    ASSERT_NE(first, nullptr);
    v.load();
    EXPECT_EQ(v.list.source, first);
    EXPECT_EQ(v.list.count(), 10);
    EXPECT_EQ(v.list.selected, 2);

    // Two more lines change the file's size as well as its content, by 18 bytes.
    test::writeFile(path, numberedLines(12));
    v.load();
    EXPECT_NE(v.list.source, first);
    EXPECT_EQ(v.list.count(), 12);

    const std::shared_ptr<const LineSource> second = v.list.source;
    // Lines ended by CR LF are the same under both rules, so the count stays 12 and only the new
    // source shows that the file was read again.
    v.f.state.listRules.anyLineEnd = true;
    v.load();
    EXPECT_NE(v.list.source, second);
    EXPECT_EQ(v.list.count(), 12);
}

// The second file has a single line, so entries or a selection left from the first run, entry 6,
// would show at once.
TEST(ViewerLoad, SecondRunShowsOnlyTheSecondFile)
{
    Viewer v;
    const std::string first = v.file("A.TXT", numberedLines(10));
    const std::string second = v.file("B.TXT", "only\r\n");
    v.f.writePointer(first + ",7\r\n");
    v.load();
    v.f.writePointer(second + ",1\r\n");
    v.load();
    EXPECT_EQ(v.list.entries, Entries{"only"});
    EXPECT_EQ(v.list.selected, 0);
    EXPECT_EQ(v.captions, (Entries{first, second}));
}

} // namespace
} // namespace merivand
