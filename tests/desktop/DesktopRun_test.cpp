/*
 * Checks the search behind the desktop window without a window. desktopRun turns a request into a
 * callable, which reports to a FoundHits and takes an atomic stop flag; the tests gather the
 * reports and compare them with grep's output or with offsets worked out by hand. Where a request
 * leaves anyLineEnd unset, the test's files end their lines in a bare CR; the tutors, with LF,
 * need it set.
 */
#include "desktop/DesktopRun.h"

#include "platform/CodePage.h"
#include "platform/Errors.h"

#include "support/CodePageScope.h"
#include "support/OrdinaryUser.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <thread>

#include <sys/stat.h>

namespace merivand {
namespace {

// Hits add up in the order they arrive, while a report of passed-over files replaces the one
// before it. Progress reports are dropped.
struct Gathered : FoundHits {
    std::vector<ListedHit> hits;
    PassedOver passed;
    void hit(ListedHit hit) override { hits.push_back(std::move(hit)); }
    void searching(std::size_t, const std::string&) override {}
    void passedOver(const PassedOver& p) override { passed = p; }
};

// Returns when the run has ended, with the stop flag down throughout. An exception from the run
// passes through to the caller.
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
    // grep starts inside the directory, so its names begin with "./", which substr(2) drops:
    // "./sub/en.txt:12" has its colon at 12 and gives "sub/en.txt" and 12. A colon in a file name
    // would upset cut, and a single quote in `text` would end the shell's quoting.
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
    request.rules = {.anyLineEnd = true, .wholeLine = true, .subfolders = true, .encoding = Encoding::utf8()};
    const Gathered found = runOver(request);
    std::set<std::pair<std::string, std::int64_t>> ours;
    for (const ListedHit& hit : found.hits) {
        ours.emplace(hit.file, hit.line);
        ASSERT_FALSE(hit.spans.empty()) << hit.text;
        // A span's end lies one past the match; three bytes are the length of "vim" in either
        // case.
        for (const ListedHit::Span& span : hit.spans)
            EXPECT_EQ(toDisplayUtf8(hit.text.substr(span.begin, span.end - span.begin)).size(), 3u);
        EXPECT_EQ(hit.path, tmp.path() + "/" + hit.file);
    }
    const auto grep = grepHits(tmp.path(), "-i -F", "vim");
    // Two empty sets would be equal as well, so grep must have found a fair number first.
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
    // Half-open offsets in "abc123 x45": 123 fills 3 to 5 and 45 fills 8 and 9.
    EXPECT_EQ(found.hits[0].spans, (std::vector<ListedHit::Span>{{3, 6}, {8, 10}}));
}

TEST(DesktopRun, PassesOverWhatItCannotReadAndBinaryFilesNamingTheUnreadable)
{
    test::TempDir tmp;
    const std::string docs = tmp.file("docs");
    ASSERT_EQ(::mkdir(docs.c_str(), 0700), 0);
    test::writeFile(docs + "/a.txt", "find\r");
    // The length is given because a plain C string would end at the NUL that makes the file
    // binary.
    test::writeFile(docs + "/b.bin", std::string("find\0\r", 6));
    test::writeFile(docs + "/c.txt", "find\r");
    // Mode 0 does not keep root from reading, which is why the search below runs as an ordinary
    // user.
    ASSERT_EQ(::chmod((docs + "/c.txt").c_str(), 0), 0);
    test::giveToOrdinaryUser(docs);
    ASSERT_EQ(::chmod(tmp.path().c_str(), 0711), 0); // the ordinary user passes through
    ASSERT_EQ(::chmod((docs + "/a.txt").c_str(), 0644), 0);
    ASSERT_EQ(::chmod((docs + "/b.bin").c_str(), 0644), 0);
    DesktopRequest request{.directory = docs, .searchText = "find", .matchCase = true, .mask = "*.*",
                           .exclusions = {}, .rules = {}};
    request.rules.skipBinary = true;
    request.rules.subfolders = true; // a file that cannot be read is passed over
    // Each check is a bit of the child's answer.
    const int answer = test::asOrdinaryUser([&] {
        const Gathered found = runOver(request);
        // 0 means that all four hold; 5, for example, is 1 + 4, wrong hits and a wrong unreadable
        // count.
        return (found.hits.size() == 1 && found.hits[0].file == "a.txt" ? 0 : 1) |
               (found.passed.binary == 1 ? 0 : 2) | (found.passed.unreadable == 1 ? 0 : 4) |
               (found.passed.firstUnreadable == std::vector<std::string>{docs + "/c.txt"} ? 0 : 8);
    });
    EXPECT_EQ(answer, 0);
}

TEST(DesktopRun, AStopEndsTheRunEarly)
{
    test::TempDir tmp;
    for (int i = 0; i < 50; ++i)
        test::writeFile(tmp.file("f" + std::to_string(i) + ".txt"), "find\r");
    DesktopRequest request{.directory = tmp.path(), .searchText = "find", .matchCase = true, .mask = "*.*",
                           .exclusions = {}, .rules = {}};
    Gathered gathered;
    // Raised before the run begins. The check asks for fewer than all 50 hits, not for none, so
    // some may still be reported.
    const std::atomic<bool> stop = true;
    desktopRun(request)(gathered, stop);
    EXPECT_LT(gathered.hits.size(), 50u);
}

TEST(DesktopRun, AFolderThatCannotBeOpenedFails)
{
    test::TempDir tmp;
    DesktopRequest request{.directory = tmp.file("none"), .searchText = "x", .matchCase = true, .mask = "*.*",
                           .exclusions = {}, .rules = {}};
    // The folder was not created, and the run must throw rather than report an empty result.
    EXPECT_THROW(runOver(request), EInOutError);
}

} // namespace
} // namespace merivand
