/*
 * Drives runSearch over small trees written for each test, and once over the installed Vim tutors,
 * and compares what reaches the sink with what the returned outcome says. A test fills a
 * directory, takes a request from the fixture, adjusts its rules and hands it over with a
 * recording sink, which turns each hit into a line of text so that order and content are compared
 * in one step. Most cases repeat with several thread counts against the same expectations, since
 * the number of threads must not change the result.
 */
#include "run/RunSearch.h"

#include "platform/CodePage.h"
#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "run/SearchProgress.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace merivand {
namespace {

// Keeps what the run hands over as text: "path:line:text" for each hit,
// the files whose turn came, and the files passed over.
class Recorder : public EachHitSink {
public:
    void begin(std::size_t, std::string& path) override { begun.push_back(path); }
    void hit(const SearchedFile& file, const Hit& hit) override
    {
        hits.push_back(std::string(file.path) + ":" + std::to_string(hit.lineNumber) + ":" + std::string(hit.line));
        // Asks again at each later hit, which does no harm: a stop source that has been asked to
        // stop stays so.
        if (stopAfterFirst)
            stopAfterFirst->request_stop();
    }
    // Told from the scanning threads, several at once.
    void passedOver(const SearchedFile& file, PassedOver why) override
    {
        // Guards `passed` alone. The other members are written without the lock, so this sink
        // relies on hits being handed over one at a time; the tests read `passed` only after
        // runSearch has returned.
        const std::lock_guard<std::mutex> held(guard);
        passed.push_back(std::string(file.path) + (why == PassedOver::Binary ? " binary" : " unreadable"));
    }
    void finished(const SearchOutcome&) override { ++finishedCalls; }

    std::vector<std::string> begun;
    std::vector<std::string> hits;
    std::mutex guard;
    std::vector<std::string> passed;
    // Not owned; null means the sink never asks for a stop. The source must outlive the run.
    std::stop_source* stopAfterFirst = nullptr;
    int finishedCalls = 0;
};

// GoogleTest builds a new fixture for each test, so files written by one test never turn up in
// another's tree. Within a test the directory is shared by all passes of its loops.
class RunSearchTest : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return dir.file(name); }

    SearchRequest request(const std::string& searchString, unsigned threads = 1) const
    {
        SearchRequest request;
        request.directory = dir.file("");
        // The expected paths are built by path(), which puts a single "/" before the name; the
        // run's own paths have to come out the same for the string comparisons to hold.
        request.directory.pop_back(); // no "/" at the end
        request.searchString = searchString;
        request.threads = threads;
        // The files here end their lines with LF alone, and the expected line numbers count on
        // each LF ending a line.
        request.rules.anyLineEnd = true;
        return request;
    }

    test::TempDir dir;
};

TEST_F(RunSearchTest, TheTreeIsSearchedInOrderOnOneThreadAndOnMany)
{
    std::filesystem::create_directories(path("sub/deeper"));
    test::writeFile(path("b.txt"), "a needle\nnothing\nneedle again\n");
    test::writeFile(path("A.txt"), "NEEDLE upper\n");
    test::writeFile(path("sub/c.txt"), "no\nno\nneedle in sub\n");
    test::writeFile(path("sub/deeper/d.txt"), "needle deep\n");
    // b.txt is written before A.txt but expected after it, so the order cannot be that of
    // creation. The hit in "NEEDLE upper" also needs the search to ignore case, which the request
    // leaves at its default.
    const std::vector<std::string> expected{
        path("A.txt") + ":1:NEEDLE upper",
        path("b.txt") + ":1:a needle",
        path("b.txt") + ":3:needle again",
        path("sub/c.txt") + ":3:needle in sub",
        path("sub/deeper/d.txt") + ":1:needle deep",
    };
    for (unsigned threads : {1u, 2u, 8u}) {
        SCOPED_TRACE(threads);
        SearchRequest asked = request("needle", threads);
        asked.rules.subfolders = true;
        RunProgress progress;
        asked.progress = &progress;
        Recorder sink;
        const SearchOutcome outcome = runSearch(asked, sink);
        EXPECT_EQ(outcome.end, SearchOutcome::End::Completed);
        EXPECT_EQ(sink.hits, expected);
        EXPECT_EQ(sink.begun.size(), 4u);
        // One hit in A.txt, two in b.txt and one in each of the two files below sub: 1 + 2 + 1 + 1
        // = 5.
        EXPECT_EQ(outcome.hits, 5);
        EXPECT_EQ(outcome.filesSearched, 4u);
        EXPECT_EQ(sink.finishedCalls, 1);
        const SearchProgress seen = progress.snapshot();
        EXPECT_EQ(seen.hits, 5);
        EXPECT_EQ(seen.filesListed, 4);
        // sub and sub/deeper; the directory the search starts from is not counted.
        EXPECT_EQ(seen.directories, 2);
    }
}

// The line numbers of a real text agree with grep's, file by file.
TEST_F(RunSearchTest, LineNumbersAreThoseOfGrep)
{
    const std::string tutors = "/usr/share/vim/vim90/tutor";
    if (!std::filesystem::is_directory(tutors))
        GTEST_SKIP() << "no Vim tutors";
    SearchRequest asked = request("the", 4);
    asked.directory = tutors;
    // grep without -i tells case apart and looks at the line to its end, so the request has to do
    // both for the lists to agree.
    asked.caseSensitive = true;
    asked.rules.wholeLine = true;
    Recorder sink;
    ASSERT_EQ(runSearch(asked, sink).end, SearchOutcome::End::Completed);
    ASSERT_FALSE(sink.hits.empty());

    std::string grepped;
    // The lists are compared element by element, so the files go to grep in the run's order:
    // sorted with case folded, by byte value. /dev/null adds no hits but makes sure grep has more
    // than one file and so prints names. The unquoted $(ls) needs file names without blanks.
    const std::string command = "cd " + tutors + " && LC_ALL=C grep -n -F the -- $(ls | LC_ALL=C sort -f) /dev/null";
    // The deleter closes the pipe on each way out, a failed assertion included.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    ASSERT_TRUE(pipe);
    std::array<char, 65536> buffer{};
    while (std::size_t got = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
        grepped.append(buffer.data(), got);
    std::vector<std::string> expected;
    // Steps from one LF to the next; grep ends each line it prints with one, so `end` is always a
    // real position.
    for (std::size_t at = 0; at < grepped.size();) {
        const std::size_t end = grepped.find('\n', at);
        const std::string line = grepped.substr(at, end - at);
        // Cuts at the second colon, which drops the text: "tutor.de:12:the end" has colons at 8
        // and 11 and leaves "tutor.de:12". Only names and numbers are compared.
        const std::size_t second = line.find(':', line.find(':') + 1);
        expected.push_back(tutors + "/" + line.substr(0, second));
        at = end + 1;
    }
    std::vector<std::string> found;
    for (const std::string& hit : sink.hits)
        found.push_back(hit.substr(0, hit.find(':', hit.find(':') + 1)));
    EXPECT_EQ(found, expected);
}

TEST_F(RunSearchTest, AStopTokenStopsTheRunWithTheFirstHits)
{
    // Starting at 100 keeps all numbers at three digits, so f100.txt to f149.txt sort by name as
    // they do by number and the first hit is known.
    for (int i = 0; i < 50; ++i)
        test::writeFile(path("f" + std::to_string(100 + i) + ".txt"), "hit\nhit\n");
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        // A stop source cannot be reset, so each thread count gets new ones.
        std::stop_source before;
        before.request_stop();
        Recorder idle;
        const SearchOutcome stoppedAtOnce = runSearch(request("hit", threads), idle, before.get_token());
        EXPECT_EQ(stoppedAtOnce.end, SearchOutcome::End::Stopped);
        EXPECT_TRUE(idle.hits.empty());

        std::stop_source inTheMiddle;
        Recorder sink;
        sink.stopAfterFirst = &inTheMiddle;
        const SearchOutcome stopped = runSearch(request("hit", threads), sink, inTheMiddle.get_token());
        EXPECT_EQ(stopped.end, SearchOutcome::End::Stopped);
        ASSERT_FALSE(sink.hits.empty());
        // A full run would give 50 files with 2 hits each, 100 in all. How many come through after
        // the request is left open; that some are missing is what counts.
        EXPECT_LT(sink.hits.size(), 100u);
        EXPECT_EQ(sink.hits.front(), path("f100.txt") + ":1:hit");
        // The outcome counts the hits the sink was given, not those found but never handed over.
        EXPECT_EQ(stopped.hits, static_cast<std::int64_t>(sink.hits.size()));
    }
}

TEST_F(RunSearchTest, FilesPassedOverAreToldWithTheReason)
{
    // The explicit length keeps the NUL in; built from the literal alone, the string would end
    // before it. The file holds "hit" as well, so a hit from it would show that it had been
    // searched.
    test::writeFile(path("a.bin"), std::string("hit\0\n", 5));
    test::writeFile(path("b.txt"), "hit\n");
    for (unsigned threads : {1u, 3u}) {
        SCOPED_TRACE(threads);
        SearchRequest asked = request("hit", threads);
        asked.rules.skipBinary = true;
        Recorder sink;
        const SearchOutcome outcome = runSearch(asked, sink);
        EXPECT_EQ(sink.passed, std::vector<std::string>{path("a.bin") + " binary"});
        EXPECT_EQ(outcome.binaryFiles, 1u);
        EXPECT_EQ(sink.hits, std::vector<std::string>{path("b.txt") + ":1:hit"});
    }
}

// Names the run cannot search (no form in the code page, a CR or a 0x1A
// byte in them) are no longer left out without a word: with Subfolders
// each file and each subdirectory of them (whose whole tree goes with it)
// is counted with the files passed over and named in the note, "?" for
// what has no form, on one thread and on several.  Without Subfolders the
// run is what it always was.
TEST_F(RunSearchTest, NamesTheRunCannotSearchAreCountedAndNamed)
{
    // Shift JIS has no é but does have 表, so the café and résumé names cannot be searched while
    // ok/表.txt can.
    setActiveCodePage(CodePage::ShiftJis);
    std::filesystem::create_directories(path("r\xc3\xa9sum\xc3\xa9/deep"));
    std::filesystem::create_directories(path("sub\x1a"));
    std::filesystem::create_directories(path("ok"));
    for (const char* name : {"caf\xc3\xa9.txt", "a\rb.txt", "r\xc3\xa9sum\xc3\xa9/deep/x.txt", "sub\x1a/y.txt",
                             "ok/\xe8\xa1\xa8.txt", "plain.txt"})
        test::writeFile(path(name), "needle\n");
    for (const unsigned threads : {1u, 8u}) {
        SCOPED_TRACE(threads);
        SearchRequest asked = request("needle", threads);
        asked.rules.subfolders = true;
        Recorder sink;
        const SearchOutcome outcome = runSearch(asked, sink);
        ASSERT_EQ(outcome.end, SearchOutcome::End::Completed);
        EXPECT_EQ(sink.hits.size(), 2u); // ok/表.txt and plain.txt
        // Two files, a CR b.txt and café.txt, and two directories, résumé and sub 0x1A. The files
        // inside those directories add nothing of their own.
        EXPECT_EQ(outcome.skippedFiles, 4u);
        // Sorted in a copy, so that the test does not depend on the order in which the names were
        // noted.
        std::vector<std::string> named = outcome.firstSkippedFiles;
        std::sort(named.begin(), named.end());
        // A two-byte é gives one "?", as a CR or 0x1A does, and a directory is told from a file by
        // the "/" at its end.
        EXPECT_EQ(named, (std::vector<std::string>{path("a?b.txt"), path("caf?.txt"), path("r?sum?/"),
                                                   path("sub?/")}));

        // Now only plain.txt gives a hit: the two unsearchable files beside it are left out
        // uncounted, and ok is not entered.
        asked.rules.subfolders = false;
        Recorder flat;
        const SearchOutcome alone = runSearch(asked, flat);
        EXPECT_EQ(alone.skippedFiles, 0u);
        EXPECT_EQ(flat.hits.size(), 1u);
    }
}

TEST_F(RunSearchTest, AnUnreadableDirectoryOrAnInvalidPatternFails)
{
    SearchRequest missing = request("hit");
    missing.directory = path("missing");
    Recorder sink;
    const SearchOutcome outcome = runSearch(missing, sink);
    ASSERT_EQ(outcome.end, SearchOutcome::End::Failed);
    // runSearch hands the error back inside the outcome instead of throwing it, so it is rethrown
    // here to check its type.
    EXPECT_THROW(std::rethrow_exception(outcome.error), EInOutError);
    EXPECT_EQ(sink.finishedCalls, 0);

    // The open parenthesis is an error only in a pattern, hence the regex rule; the directory
    // itself exists.
    SearchRequest pattern = request("(unclosed");
    pattern.rules.regex = true;
    const SearchOutcome invalid = runSearch(pattern, sink);
    ASSERT_EQ(invalid.end, SearchOutcome::End::Failed);
    EXPECT_THROW(std::rethrow_exception(invalid.error), ProgramError);
}


// A sink that says a word on each file after its hits, in the run's order.
class CountingSink : public Recorder {
public:
    // Being const, this cannot add to `hits` itself. It forms the word as a hit with the number
    // kWord instead, which then reaches hit() in its place after the file's real hits.
    void formEnd(const SearchedFile& file, const FileEnd& end, FormedHits& into) const override
    {
        std::string word = std::string(file.path) + " ends: " + std::to_string(end.hitLines) + " hits";
        if (end.passedOver == PassedOver::Unreadable)
            word += ", unreadable: " + std::string(end.error);
        if (end.passedOver == PassedOver::Binary)
            word += ", binary";
        Recorder::form(file, Hit{kWord, 0, word, {}}, into);
    }
    void hit(const SearchedFile& file, const Hit& hit) override
    {
        if (hit.lineNumber == kWord)
            hits.push_back(std::string(hit.line));
        else
            Recorder::hit(file, hit);
    }

private:
    // Real lines are numbered from 1, so a negative number cannot be mistaken for one.
    static constexpr std::int64_t kWord = -7;
};

// Each file's end comes after its hits, in the run's order, a file passed
// over with its reason, on one thread and on many alike; a listed file
// that vanished is passed over when the request asks for it.
TEST_F(RunSearchTest, EachFileEndsWithTheSinksWordInOrder)
{
    test::writeFile(path("a.txt"), "hit\nhit\n");
    test::writeFile(path("b.bin"), std::string("hit\0", 4));
    test::writeFile(path("c.txt"), "none\n");
    // gone.txt is never written, and it stands before c.txt, so the results must follow the list
    // rather than a sorted order.
    const std::vector<ShortString> names{"a.txt", "b.bin", "gone.txt", "c.txt"};
    const std::vector<std::string> expected{
        path("a.txt") + ":1:hit",
        path("a.txt") + ":2:hit",
        path("a.txt") + " ends: 2 hits",
        path("b.bin") + " ends: 0 hits, binary",
        path("gone.txt") + " ends: 0 hits, unreadable: " + programText("ファイルが見つかりません"),
        path("c.txt") + " ends: 0 hits",
    };
    for (unsigned threads : {1u, 2u, 8u}) {
        SCOPED_TRACE(threads);
        SearchRequest asked = request("hit", threads);
        asked.names = &names;
        asked.rules.skipBinary = true;
        CountingSink failing;
        // Without passOverUnreadable the missing gone.txt ends the run as failed. This run has a
        // sink of its own, so its hits do not mix with those compared below.
        EXPECT_EQ(runSearch(asked, failing).end, SearchOutcome::End::Failed);

        asked.passOverUnreadable = true;
        CountingSink sink;
        const SearchOutcome outcome = runSearch(asked, sink);
        EXPECT_EQ(outcome.end, SearchOutcome::End::Completed);
        EXPECT_EQ(sink.hits, expected);
        // Only gone.txt counts here; b.bin was passed over as binary and is not among the skipped
        // files.
        EXPECT_EQ(outcome.skippedFiles, 1u);
        EXPECT_EQ(outcome.firstSkippedFiles, std::vector<std::string>{path("gone.txt")});
    }
}

// Whole lines for a front end that prints them, pieces of 255 bytes by
// default.
TEST_F(RunSearchTest, AHitLineIsHandedOnWholeWhenAskedFor)
{
    // 1004 bytes with the match at the very end, far past the first 255, so a piece cut from the
    // line's start would not show it.
    const std::string line = std::string(1000, 'x') + " hit";
    test::writeFile(path("long.txt"), line + "\n");
    for (const HandOn handOn : {HandOn::Pieces, HandOn::WholeLines}) {
        SearchRequest asked = request("hit", 2);
        asked.rules.wholeLine = true;
        asked.handOn = handOn;
        Recorder sink;
        runSearch(asked, sink);
        ASSERT_EQ(sink.hits.size(), 1u);
        // Takes off the path and the line number, leaving the text handed on: all 1004 bytes, or a
        // piece of at most 255 that still ends with the match.
        const std::string text = sink.hits.front().substr(sink.hits.front().find(":1:") + 3);
        if (handOn == HandOn::WholeLines)
            EXPECT_EQ(text, line);
        else
            EXPECT_TRUE(text.size() <= 255u && text.ends_with("x hit")) << text;
    }
}

} // namespace
} // namespace merivand
