// The whole program as a real process on a private X server, along the
// road of one search: the main window, the run, the result list, the
// display command and the built-in viewer.
#include "ProgramUnderX.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>

#include <sys/stat.h>

namespace merivand {
namespace {

using namespace std::chrono_literals;
using test::waitUntilGone;
using test::readFile;
using test::writeFile;

// Run once on a bare X server and once under a window manager.
class SearchRoad : public test::ProgramUnderX {};

TEST_P(SearchRoad, SearchDisplayAHitAndViewIt)
{
    // "テスト" in Shift JIS: the hit line goes to DataFile as these bytes.
    const std::string tesuto = "\x83\x65\x83\x58\x83\x67";
    writeFile(docs + "/A.TXT", "one\r\ntwo find\r\nthree\r\n" + tesuto + " FIND\r\nfive\r\n");
    writeFile(docs + "/B.TXT", "nothing\r\nstill nothing\r\nfind me\r\nafter\r\n");
    writeFile(docs + "/C.TXT", "no hit at all\r\n");
    writeFile(tmp.file("merivand.INI"), test::searchSettings(docs, work));

    ASSERT_NO_FATAL_FAILURE(startAndSearchFor("find"));

    // The result list: Btn_Edit has the focus, the list is two steps on;
    // the third hit is two down from the first, which is selected.
    const auto resultList = test::waitForWindow(x.display(), test::kResultListTitle);
    ASSERT_TRUE(resultList) << "no result list";
    EXPECT_EQ(readFile(work + "/DATA.TXT"), "two find\r\n" + tesuto + " FIND\r\nfind me\r\n");
    EXPECT_EQ(readFile(work + "/JOINT.TXT"), docs + "/A.TXT,2\r\n" + docs + "/A.TXT,4\r\n" + docs + "/B.TXT,3\r\n");
    test::typeKeys(x.display(), *resultList, {"Tab", "Tab", "Down", "Down", "shift+Tab", "shift+Tab", "space"});

    // The viewer, titled with the hit's path.
    const std::string viewerTitle = test::literalPattern(docs + "/B.TXT");
    const auto viewer = test::waitForWindow(x.display(), viewerTitle);
    ASSERT_TRUE(viewer) << "no viewer titled with the hit's path";
    EXPECT_EQ(readFile(work + "/POINTER.TXT"), docs + "/B.TXT,3\r\n");

    // Its button (one step on from the list) closes it; the result list is
    // still up and the program runs on.
    test::typeKeys(x.display(), *viewer, {"Tab", "space"});
    EXPECT_TRUE(waitUntilGone(x.display(), viewerTitle));
    EXPECT_EQ(test::findWindows(x.display(), test::kResultListTitle).size(), 1u);
    EXPECT_TRUE(merivand->running());
}

// Where the viewer's selected entry stands, read from its pixels: the one
// band across the list drawn in neither the list's background nor the
// window's face, whether text is drawn in it, and whether the two entries
// above it are drawn empty.  Nothing when no such band is on the screen (yet).
struct SelectedEntry {
    bool holdsText = false;
    bool twoEmptyAbove = false;
};

std::optional<SelectedEntry> readSelectedEntry(const test::WindowImage& image)
{
    // A column right of the short lines: the list's background is its
    // commonest colour there.  The band's colour may change from row to row
    // (a gradient), never along a row but where text is drawn.
    const int column = image.width * 3 / 4;
    std::map<std::uint32_t, int> counts;
    for (int y = 0; y < image.height; ++y)
        ++counts[image.at(column, y)];
    const std::uint32_t base = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                                   return a.second < b.second;
                               })->first;
    auto inBand = [&](int y) { return image.at(column, y) != base && image.at(1, y) != image.at(column, y); };
    // The first run of ten rows or more: the list's frame lines are thinner.
    int top = 0, bottom = 0;
    for (; top < image.height; top = bottom) {
        bottom = top + 1;
        while (inBand(top) && bottom < image.height && inBand(bottom))
            ++bottom;
        if (bottom - top >= 10)
            break;
    }
    if (top >= image.height)
        return std::nullopt;
    int left = column;
    while (left > 0 && image.at(left - 1, top + 1) == image.at(column, top + 1))
        --left;
    // Text is whatever differs from its row's colour at the column.
    auto drawsText = [&](int from, int to) {
        for (int y = std::max(from, 0); y < to; ++y)
            for (int x = left + 2; x < column; ++x)
                if (image.at(x, y) != image.at(column, y))
                    return true;
        return false;
    };
    const int entry = bottom - top;
    return SelectedEntry{drawsText(top + 2, bottom - 2), top >= 2 * entry && !drawsText(top - 2 * entry, top - 1)};
}

// With every rule of [Search] on, a tree of LF files is searched with its
// subfolders, and the viewer opened on a hit deep in it stands on that line.
TEST_P(SearchRoad, SearchATreeOfLinuxFilesAndViewADeepHitOnItsLine)
{
    const std::string deep = docs + "/src/lib/deep";
    for (const std::string& d : {docs + "/src", docs + "/src/lib", deep})
        ASSERT_EQ(::mkdir(d.c_str(), 0700), 0) << d;

    // Line 300 of the deep file is the only line with text that follows two
    // empty ones, so the selected entry shows which line it is.
    std::string lines;
    for (int n = 1; n <= 280; ++n)
        lines += "filler line " + std::to_string(n) + "\n";
    lines += std::string(19, '\n') + "the deep find\n" + std::string(20, '\n');
    writeFile(docs + "/A.TXT", "one\ntwo find\nthree\n");
    writeFile(deep + "/N.TXT", lines);
    writeFile(tmp.file("merivand.INI"),
              test::searchSettings(docs, work, "[Search]\r\nAnyLineEnd=1\r\nWholeLine=1\r\nWholeCharacters=1\r\nSubfolders=1\r\n"));

    ASSERT_NO_FATAL_FAILURE(startAndSearchFor("find"));

    const auto resultList = test::waitForWindow(x.display(), test::kResultListTitle);
    ASSERT_TRUE(resultList) << "no result list";
    EXPECT_EQ(readFile(work + "/DATA.TXT"), "two find\r\nthe deep find\r\n");
    EXPECT_EQ(readFile(work + "/JOINT.TXT"), docs + "/A.TXT,2\r\n" + deep + "/N.TXT,300\r\n");
    // The second hit: one down from the first.
    test::typeKeys(x.display(), *resultList, {"Tab", "Tab", "Down", "shift+Tab", "shift+Tab", "space"});

    const auto viewer = test::waitForWindow(x.display(), test::literalPattern(deep + "/N.TXT"));
    ASSERT_TRUE(viewer) << "no viewer titled with the deep hit's path";
    EXPECT_EQ(readFile(work + "/POINTER.TXT"), deep + "/N.TXT,300\r\n");

    // The selected entry is drawn as the window settles; wait until it is.
    std::optional<SelectedEntry> selected;
    const auto drawn = [&] {
        const std::optional<test::WindowImage> image = test::grabWindow(x.display(), *viewer);
        selected = image ? readSelectedEntry(*image) : std::nullopt;
        return selected && selected->holdsText && selected->twoEmptyAbove;
    };
    test::waitUntil(drawn, 30s, 50ms);
    ASSERT_TRUE(selected) << "no selected entry in the viewer";
    EXPECT_TRUE(selected->holdsText) << "the selected entry is an empty line";
    EXPECT_TRUE(selected->twoEmptyAbove) << "the selected entry is not line 300";
    EXPECT_TRUE(merivand->running());
}

// Japanese typed with real keys (each character a key of its own keysym,
// as a keyboard layout or an input method sends it) finds its lines in a
// UTF-8 and an EUC-JP file with DetectEncoding on; the hit lines reach the
// result list in Shift JIS, and the viewer opens the EUC-JP file on its hit.
TEST_P(SearchRoad, TypedJapaneseFindsHitsInUtf8AndEucJpFiles)
{
    writeFile(docs + "/A.TXT", "first\n\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB in UTF-8\n");
    writeFile(docs + "/B.TXT", "one\ntwo\nEUC-JP \xA4\xCE\xA5\xD5\xA5\xA1\xA5\xA4\xA5\xEB\n");
    writeFile(tmp.file("merivand.INI"),
              test::searchSettings(docs, work, "[Search]\r\nAnyLineEnd=1\r\nWholeLine=1\r\nWholeCharacters=1\r\n"
                                               "Subfolders=1\r\nDetectEncoding=1\r\nSkipBinary=1\r\n"));

    // ファイル: four characters the keyboard map lacks, bound to keys of
    // their own before the program starts (ProcessTestSupport.h).
    const std::vector<std::string> japanese{"U30D5", "U30A1", "U30A4", "U30EB"};
    ASSERT_TRUE(test::bindKeys(x.display(), japanese));
    merivand.emplace(std::vector<std::string>{program}, env, tmp.path());
    const std::optional<std::string> mainWindow = test::waitForWindow(x.display(), test::kMainWindowTitle);
    ASSERT_TRUE(mainWindow) << "no main window";
    // Two steps back to ComboBox1, the four characters, on to Execute.
    std::vector<std::string> keys{"shift+Tab", "shift+Tab"};
    keys.insert(keys.end(), japanese.begin(), japanese.end());
    keys.insert(keys.end(), {"Tab", "Tab", "space"});
    test::typeKeys(x.display(), *mainWindow, keys);

    const auto resultList = test::waitForWindow(x.display(), test::kResultListTitle);
    ASSERT_TRUE(resultList) << "no result list";
    const std::string file = "\x83\x74\x83\x40\x83\x43\x83\x8B"; // ファイル in Shift JIS
    EXPECT_EQ(readFile(work + "/DATA.TXT"), file + " in UTF-8\r\nEUC-JP \x82\xCC" + file + "\r\n");
    EXPECT_EQ(readFile(work + "/JOINT.TXT"), docs + "/A.TXT,2\r\n" + docs + "/B.TXT,3\r\n");
    test::typeKeys(x.display(), *resultList, {"Tab", "Tab", "Down", "shift+Tab", "shift+Tab", "space"});

    const auto viewer = test::waitForWindow(x.display(), test::literalPattern(docs + "/B.TXT"));
    ASSERT_TRUE(viewer) << "no viewer titled with the EUC-JP file's path";
    EXPECT_EQ(readFile(work + "/POINTER.TXT"), docs + "/B.TXT,3\r\n");
    EXPECT_TRUE(merivand->running());
}

// A file whose path is about 300 bytes, below folders of 120 bytes: its
// hit is listed, handed over and shown by the viewer on its line, the
// viewer titled with the whole path.
TEST_P(SearchRoad, AHitInAFileOfA300BytePathIsViewedOnItsLine)
{
    const std::string deep = docs + "/" + std::string(120, 'a') + "/" + std::string(120, 'b');
    ASSERT_EQ(::mkdir((docs + "/" + std::string(120, 'a')).c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(deep.c_str(), 0700), 0);
    const std::string file = deep + "/" + std::string(300 - deep.size() - 5, 'n') + ".txt";
    ASSERT_EQ(file.size(), 300u);
    std::string lines;
    for (int n = 1; n <= 280; ++n)
        lines += "filler line " + std::to_string(n) + "\n";
    lines += std::string(19, '\n') + "the zebra line\n" + std::string(20, '\n');
    writeFile(file, lines);
    writeFile(tmp.file("merivand.INI"),
              test::searchSettings(docs, work, "[Search]\r\nAnyLineEnd=1\r\nWholeLine=1\r\nSubfolders=1\r\n"));

    ASSERT_NO_FATAL_FAILURE(startAndSearchFor("zebra"));

    // The one hit is selected and Btn_Edit has the focus.
    const auto resultList = test::waitForWindow(x.display(), test::kResultListTitle);
    ASSERT_TRUE(resultList) << "no result list";
    EXPECT_EQ(readFile(work + "/JOINT.TXT"), file + ",300\r\n");
    test::typeKeys(x.display(), *resultList, {"space"});

    const auto viewer = test::waitForWindow(x.display(), test::literalPattern(file));
    ASSERT_TRUE(viewer) << "no viewer titled with the whole path";
    EXPECT_EQ(readFile(work + "/POINTER.TXT"), file + ",300\r\n");
    std::optional<SelectedEntry> selected;
    for (auto limit = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < limit;) {
        const std::optional<test::WindowImage> image = test::grabWindow(x.display(), *viewer);
        selected = image ? readSelectedEntry(*image) : std::nullopt;
        if (selected && selected->holdsText && selected->twoEmptyAbove)
            break;
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(selected) << "no selected entry in the viewer";
    EXPECT_TRUE(selected->holdsText) << "the selected entry is an empty line";
    EXPECT_TRUE(selected->twoEmptyAbove) << "the selected entry is not line 300";
    EXPECT_TRUE(merivand->running());
}

INSTANTIATE_TEST_SUITE_P(, SearchRoad, ::testing::ValuesIn(test::kEveryWindowManager),
                         [](const auto& info) { return test::windowManagerName(info.param); });

} // namespace
} // namespace merivand
