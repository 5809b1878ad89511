#include "index/LiveIndex.h"

#include "index/RunTranscript.h"
#include "index/TreeIndex.h"
#include "run/RunSearch.h"
#include "run/StopToken.h"
#include "support/TempDir.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace merivand {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Vim's tutors in every language and encoding, half of them in a subfolder.
void copyTutors(const std::string& tree)
{
    fs::create_directories(tree + "/sub");
    int n = 0;
    for (const auto& entry : fs::directory_iterator("/usr/share/vim/vim90/tutor")) {
        if (entry.is_regular_file() && entry.path().filename().string().starts_with("tutor."))
            fs::copy_file(entry.path(), tree + (n++ % 2 ? "/sub/" : "/") + entry.path().filename().string());
    }
}

std::string transcriptOf(SearchRequest request, RunIndex* index)
{
    request.index = index;
    test::TranscriptSink sink;
    const SearchOutcome outcome = runSearch(request, sink);
    EXPECT_EQ(outcome.end, SearchOutcome::End::Completed);
    return sink.text;
}

// A search with the index, then files edited while the program runs: the
// tree is watched and the changed files read into the index in the
// background, so that the next search reads no file at all to learn it
// and finds what a search without the index finds.
TEST(LiveIndex, FilesChangedAfterASearchAreReadBeforeTheNext)
{
    test::TempDir place;
    const std::string tree = place.file("tree");
    const std::string cache = place.file("cache");
    copyTutors(tree);
    SearchRequest request;
    request.directory = tree;
    request.rules.subfolders = request.rules.detectEncoding = request.rules.skipBinary = true;
    request.rules.encoding = Encoding::utf8();
    request.searchString = "lesson";
    {
        TreeIndex first(cache);
        (void)transcriptOf(request, &first);
    }
    LiveIndex live(cache);
    live.keepFresh(request);
    ASSERT_TRUE(test::waitUntil([&] { return live.refreshes() >= 1; }, 60s));
    test::writeFile(tree + "/sub/new.txt", "a new lesson\n");
    fs::remove(tree + "/tutor.de");
    {
        std::ofstream appended(tree + "/sub/tutor.ja.utf-8", std::ios::app);
        appended << "one more lesson\n";
    }
    ASSERT_TRUE(test::waitUntil([&] { return live.refreshes() >= 2; }, 60s));
    EXPECT_EQ(live.lostReason(), "");

    TreeIndex second(cache);
    const std::string indexed = transcriptOf(request, &second);
    EXPECT_EQ(indexed, transcriptOf(request, nullptr));
    EXPECT_NE(indexed.find("sub/new.txt:1@0:a new lesson"), std::string::npos);
    EXPECT_TRUE(second.counts().loaded);
    EXPECT_EQ(second.counts().learnt, 0u);
    EXPECT_GT(second.counts().ruledOut, 0u);
}

// A refresh asked to stop ends with nothing written: the live index stops
// the one under way when the program ends or another tree is handed over.
TEST(TreeIndexRefresh, AStoppedRefreshWritesNothing)
{
    const struct {
        bool stopped;
        std::size_t indexFiles;
    } cases[] = {{true, 0}, {false, 1}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.stopped);
        test::TempDir place;
        copyTutors(place.file("tree"));
        std::this_thread::sleep_for(std::chrono::nanoseconds(2 * TreeIndex::kRacyNanoseconds));
        SearchRequest request;
        request.directory = place.file("tree");
        request.rules.subfolders = true;
        TreeIndex index(place.file("cache"));
        index.refresh(request, StopToken([&] { return row.stopped; }));
        std::size_t files = 0;
        if (fs::is_directory(place.file("cache")))
            for (const auto& entry : fs::directory_iterator(place.file("cache")))
                files += entry.path().extension() == ".idx";
        EXPECT_EQ(files, row.indexFiles);
    }
}

// The watched directory deleted: the watch is given up, and says why; the
// live index ends as it should.
TEST(LiveIndex, GivesUpTheWatchOfADeletedDirectory)
{
    test::TempDir place;
    const std::string tree = place.file("tree");
    copyTutors(tree);
    SearchRequest request;
    request.directory = tree;
    request.rules.subfolders = true;
    LiveIndex live(place.file("cache"));
    live.keepFresh(request);
    ASSERT_TRUE(test::waitUntil([&] { return live.refreshes() >= 1; }, 60s));
    fs::remove_all(tree);
    EXPECT_TRUE(test::waitUntil([&] { return !live.lostReason().empty(); }, 60s));
    EXPECT_NE(live.lostReason().find("moved or deleted"), std::string::npos) << live.lostReason();
}

} // namespace
} // namespace merivand
