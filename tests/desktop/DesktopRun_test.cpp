#include "desktop/DesktopRun.h"

#include "platform/CodePage.h"
#include "platform/Errors.h"

#include "support/CodePageScope.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <thread>

#include <sys/stat.h>

namespace merivand {
namespace {

struct Gathered : FoundHits {
    std::vector<ListedHit> hits;
    std::size_t unreadable = 0, binary = 0;
    void hit(ListedHit hit) override { hits.push_back(std::move(hit)); }
    void searching(std::size_t, const std::string&) override {}
    void passedOver(std::size_t u, std::size_t b) override
    {
        unreadable = u;
        binary = b;
    }
};

Gathered runOver(const DesktopRequest& request)
{
    Gathered gathered;
    const std::atomic<bool> stop = false;
    desktopRun(request)(gathered, stop);
    return gathered;
}

// What grep -rn prints, as (relative file, line) pairs.
std::set<std::pair<std::string, std::int64_t>> grepHits(const std::string& directory, const std::string& options,
                                                        const std::string& text)
{
    std::set<std::pair<std::string, std::int64_t>> hits;
    const std::string command = "cd '" + directory + "' && grep -rn " + options + " -e '" + text + "' . | cut -d: -f1,2";
    FILE* pipe = ::popen(command.c_str(), "r");
    char line[4096];
    while (pipe && std::fgets(line, sizeof line, pipe)) {
        const std::string s(line);
        const std::size_t colon = s.rfind(':');
        hits.emplace(s.substr(2, colon - 2), std::stoll(s.substr(colon + 1)));
    }
    if (pipe)
        ::pclose(pipe);
    return hits;
}

TEST(DesktopRun, FindsWhatGrepFindsInVimsTutorsWithTheMatchesMarked)
{
    const test::CodePageScope utf8(CodePage::Utf8);
    test::TempDir tmp;
    const std::string tutor = "/usr/share/vim/vim90/tutor/";
    ASSERT_EQ(::mkdir(tmp.file("sub").c_str(), 0700), 0);
    for (const auto& [from, to] : {std::pair{"tutor.ja.utf-8", "ja.txt"}, {"tutor", "sub/en.txt"}})
        ASSERT_EQ(std::system(("cp " + tutor + from + " " + tmp.file(to)).c_str()), 0) << from;

    DesktopRequest request{.directory = tmp.path(), .searchText = "vim", .matchCase = false, .mask = "*.*",
                           .exclusions = {}, .rules = {}};
    request.rules = {.anyLineEnd = true, .wholeLine = true, .subfolders = true, .utf8 = true};
    const Gathered found = runOver(request);
    std::set<std::pair<std::string, std::int64_t>> ours;
    for (const ListedHit& hit : found.hits) {
        ours.emplace(hit.file, hit.line);
        ASSERT_FALSE(hit.spans.empty()) << hit.text;
        for (const ListedHit::Span& span : hit.spans)
            EXPECT_EQ(toDisplayUtf8(hit.text.substr(span.begin, span.end - span.begin)).size(), 3u);
        EXPECT_EQ(hit.path, tmp.path() + "/" + hit.file);
    }
    const auto grep = grepHits(tmp.path(), "-i -F", "vim");
    EXPECT_GT(grep.size(), 20u);
    EXPECT_EQ(ours, grep);
}

TEST(DesktopRun, APatternsHitsCarryEveryMatchAsTheScanFoundIt)
{
    test::TempDir tmp;
    test::writeFile(tmp.file("a.txt"), "abc123 x45\rnone\r");
    DesktopRequest request{.directory = tmp.path(), .searchText = "[0-9]+", .matchCase = true, .mask = "*.*",
                           .exclusions = {}, .rules = {}};
    request.rules.regex = true;
    const Gathered found = runOver(request);
    ASSERT_EQ(found.hits.size(), 1u);
    EXPECT_EQ(found.hits[0].line, 1);
    EXPECT_EQ(found.hits[0].spans, (std::vector<ListedHit::Span>{{3, 6}, {8, 10}}));
}

TEST(DesktopRun, PassesOverWhatItCannotReadAndBinaryFiles)
{
    test::TempDir tmp;
    test::writeFile(tmp.file("a.txt"), "find\r");
    test::writeFile(tmp.file("b.bin"), std::string("find\0\r", 6));
    test::writeFile(tmp.file("c.txt"), "find\r");
    ASSERT_EQ(::chmod(tmp.file("c.txt").c_str(), 0), 0);
    const bool root = ::geteuid() == 0;
    DesktopRequest request{.directory = tmp.path(), .searchText = "find", .matchCase = true, .mask = "*.*",
                           .exclusions = {}, .rules = {}};
    request.rules.skipBinary = true;
    const Gathered found = runOver(request);
    ASSERT_EQ(found.hits.size(), root ? 2u : 1u);
    EXPECT_EQ(found.hits[0].file, "a.txt");
    EXPECT_EQ(found.binary, 1u);
    EXPECT_EQ(found.unreadable, root ? 0u : 1u);
}

TEST(DesktopRun, AFolderThatCannotBeOpenedFails)
{
    test::TempDir tmp;
    DesktopRequest request{.directory = tmp.file("none"), .searchText = "x", .matchCase = true, .mask = "*.*",
                           .exclusions = {}, .rules = {}};
    EXPECT_THROW(runOver(request), EInOutError);
}

} // namespace
} // namespace merivand
