#include "run/RunSearch.h"

#include "FilesOneByOne.h"
#include "platform/Errors.h"
#include "run/RunScope.h"
#include "run/SearchProgress.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace merivand {
namespace {

// Everything a run on one thread shows, in the order it shows it: each
// file's turn, each hit as it is handed over, each file passed over, each
// question of the stop with the progress of that moment, and the end.
class Transcript : public EachHitSink {
public:
    void begin(std::size_t index, std::string& path) override
    {
        events.push_back("turn " + std::to_string(index) + " " + path);
    }
    void hit(const SearchedFile& file, const Hit& hit) override
    {
        events.push_back("hit " + std::string(file.path) + ":" + std::to_string(hit.lineNumber) + ":"
            + std::string(hit.line));
    }
    void passedOver(const SearchedFile& file, PassedOver why) override
    {
        events.push_back("passed over " + std::string(file.path) + " " + std::to_string(static_cast<int>(why)));
    }
    void finished(const SearchOutcome& outcome) override
    {
        events.push_back("finished " + std::to_string(outcome.hits));
    }

    void question(const SearchProgress& progress)
    {
        events.push_back("question: " + progress.file + " searched " + std::to_string(progress.filesSearched)
            + " read " + std::to_string(progress.bytesRead) + " hits " + std::to_string(progress.hits));
    }

    std::vector<std::string> events;
};

struct Seen {
    std::vector<std::string> events;
    SearchOutcome::End end;
    std::size_t at;
    std::string atPath;
    std::size_t filesSearched;
    std::int64_t hits;
    std::size_t binaryFiles;
    std::string error;
    int questions;

    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& seen, std::ostream* out)
{
    for (const std::string& event : seen.events)
        *out << "\n  " << event;
    *out << "\n  end " << static_cast<int>(seen.end) << " at " << seen.at << " " << seen.atPath << " files "
         << seen.filesSearched << " hits " << seen.hits << " error " << seen.error;
}

// The run of `request` on one thread, stopped at its `stopAt`-th question
// (0: never).
Seen runOnOneThread(SearchRequest request, int stopAt)
{
    RunProgress progress;
    request.progress = &progress;
    request.threads = 1;
    Transcript transcript;
    int asked = 0;
    const StopToken stop([&] {
        transcript.question(progress.snapshot());
        return ++asked == stopAt;
    });
    const SearchOutcome outcome = runSearch(request, transcript, stop);
    std::string error;
    if (outcome.error) {
        try {
            std::rethrow_exception(outcome.error);
        } catch (const ProgramError& failure) {
            error = failure.message();
        }
    }
    return {transcript.events, outcome.end, outcome.at, outcome.atPath, outcome.filesSearched, outcome.hits,
        outcome.binaryFiles, error, asked};
}

class OneThreadRunTest : public ::testing::Test {
protected:
    OneThreadRunTest()
    {
        // More empty directories than the walk passes without asking.
        for (int i = 0; i < 70; ++i)
            std::filesystem::create_directories(dir.file("sub/empty/d" + std::to_string(i)));
        std::filesystem::create_directories(dir.file("sub/deeper"));
        test::writeFile(dir.file("a.txt"), "needle one\nnothing\nneedle two\n");
        test::writeFile(dir.file("b.bin"), std::string("needle\0\n", 8));
        std::string large;
        for (int i = 0; i < 9000; ++i)
            large += i % 1000 == 0 ? "a needle here\n" : "filler line of text\n";
        test::writeFile(dir.file("c.txt"), large); // several reads
        test::writeFile(dir.file("sub/d.txt"), "no\nneedle in sub\n");
        test::writeFile(dir.file("sub/deeper/e.txt"), "needle deep\n");
        request.directory = dir.path();
        request.searchString = "needle";
        request.rules = {.anyLineEnd = true, .subfolders = true, .skipBinary = true};
    }

    // At every question of a whole run in turn, the ordered scan stopped
    // there shows what the files scanned one by one show.
    void expectEveryStopAsOneByOne()
    {
        const Seen whole = runOnOneThread(request, 0);
        ASSERT_GT(whole.questions, 5);
        for (int stopAt = 0; stopAt <= whole.questions + 1; ++stopAt) {
            SCOPED_TRACE(stopAt);
            const Seen ordered = runOnOneThread(request, stopAt);
            Seen oneByOne;
            {
                const ScopedOneThreadScan oracle(scanFilesOneByOne);
                oneByOne = runOnOneThread(request, stopAt);
            }
            EXPECT_EQ(ordered, oneByOne);
        }
    }

    test::TempDir dir;
    SearchRequest request;
};

TEST_F(OneThreadRunTest, StopsAtEachQuestionAsTheFilesScannedOneByOne)
{
    expectEveryStopAsOneByOne();
}

// A pattern that takes too long on a line of c.txt ends the run there, with
// the hits before it handed over, at the same questions.
TEST_F(OneThreadRunTest, FailsAsTheFilesScannedOneByOne)
{
    test::writeFile(dir.file("c.txt"), "aa\n" + std::string(39, 'a') + "b\naa\n");
    request.searchString = "(a+)+$";
    request.rules.regex = true;
    const Seen failed = runOnOneThread(request, 0);
    ASSERT_EQ(failed.end, SearchOutcome::End::Failed);
    EXPECT_NE(failed.error.find(" 2"), std::string::npos) << failed.error;
    expectEveryStopAsOneByOne();
}

} // namespace
} // namespace merivand
