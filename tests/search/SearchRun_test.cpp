#include "search/SearchRun.h"

#include "run/SearchSource.h"
#include "support/InOutCode.h"
#include "support/OrdinaryUser.h"
#include "support/SearchRunFixture.h"

#include "app/ProgramState.h"
#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/FileList.h"
#include "platform/HostFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace merivand {
namespace {

using namespace std::string_literals;
using test::linesOf;
using test::fileExists;
using test::readFile;
using test::writeFile;

std::string repeatLine(const std::string& line, int times)
{
    std::string bytes;
    for (int i = 0; i < times; ++i)
        bytes += line + "\r\n";
    return bytes;
}

// The search run's fixture, the install directory being work/; each run
// with the observer, threads and text rules set here.
class SearchRunTest : public test::SearchRunFixture {
protected:
    SearchRunTest() { state.paths.installDir = ShortString(work() + "/"); }

    void setWorkFiles(const std::string& installDir, const std::string& data, const std::string& joint, const std::string& pointer)
    {
        state.paths.installDir = ShortString(installDir);
        state.paths.dataFile = ShortString(installDir + data);
        state.paths.jointFile = ShortString(installDir + joint);
        state.paths.pointerFile = ShortString(installDir + pointer);
    }

    SearchRunResult run(const std::string& searchString, bool caseSensitive = false)
    {
        SearchRunInputs given = inputs(searchString, caseSensitive);
        given.observer = observer;
        given.threads = threads;
        given.rules = rules;
        return runSearch(state, given);
    }

    SearchRunObserver* observer = nullptr; // the run's watcher, if any
    unsigned threads = 1;                  // the threads the run scans with
    SearchRules rules;                     // the run's text rules
};

TEST_F(SearchRunTest, WritesEveryHitLineAndItsLocationInFileAndLineOrder)
{
    writeFile(doc("b.txt"), "1\r\n2\r\nfind\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\nfind me\r\n");
    writeFile(doc("A.TXT"), "no\r\nFIND\r\n");
    writeFile(doc("c.txt"), "nothing here\r\n");

    ASSERT_EQ(run("find"), SearchRunResult::Completed);

    EXPECT_EQ(data(), "FIND\r\nfind\r\nfind me\r\n");
    EXPECT_EQ(joint(), doc("A.TXT") + ",2\r\n" + doc("b.txt") + ",3\r\n" + doc("b.txt") + ",10\r\n");
    EXPECT_EQ(edit1Writes, (std::vector<std::string>{doc("A.TXT"), doc("b.txt"), doc("c.txt")}));
    EXPECT_EQ(edit1, doc("c.txt"));
    EXPECT_EQ(state.fileIndex, 3);
    EXPECT_EQ(fileList->selectedIndex(), -1);
    EXPECT_EQ(state.dataFile.state(), TextChannel::State::Closed);
    EXPECT_EQ(state.jointFile.state(), TextChannel::State::Closed);
    // PointerFile is bound, not opened.
    EXPECT_EQ(state.pointerFile.path(), state.paths.pointerFile);
    EXPECT_FALSE(fileExists(state.paths.pointerFile.bytes()));
}

TEST_F(SearchRunTest, CaseModes)
{
    writeFile(doc("t.txt"), "ABC\r\nAbc\r\naBc\r\nabc\r\n" + programText("テスト") + "\r\n" + programText("ウ") + "\r\n");
    struct {
        std::string searchString;
        bool caseSensitive;
        std::string expectedData;
    } cases[] = {
        {"abc", false, "ABC\r\nAbc\r\naBc\r\nabc\r\n"},
        {"abc", true, "abc\r\n"},
        {"aBc", true, "aBc\r\n"},
        {programText("テ"), false, programText("テスト") + "\r\n" + programText("ウ") + "\r\n"},
        {programText("ウ"), false, programText("テスト") + "\r\n" + programText("ウ") + "\r\n"},
        {programText("ウ"), true, programText("ウ") + "\r\n"},
        {"E", true, programText("ウ") + "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.searchString + (c.caseSensitive ? " (case-sensitive)" : ""));
        ASSERT_EQ(run(c.searchString, c.caseSensitive), SearchRunResult::Completed);
        EXPECT_EQ(data(), c.expectedData);
    }
}

TEST_F(SearchRunTest, SearchStringIsCutAt255Bytes)
{
    const std::string line(255, 'a');
    writeFile(doc("long.txt"), line + "b\r\n");
    // 255 a's and a b: cut to the 255 a's, which the line holds.
    ASSERT_EQ(run(line + "b"), SearchRunResult::Completed);
    EXPECT_EQ(data(), line + "\r\n");
}

TEST_F(SearchRunTest, LfOnlyFileIsOneLine)
{
    const std::string bytes = "first\nsecond\n" + std::string(300, 'z') + "\n";
    writeFile(doc("unix.txt"), bytes);
    ASSERT_EQ(run("second"), SearchRunResult::Completed);
    EXPECT_EQ(data(), bytes.substr(0, 255) + "\r\n");
    EXPECT_EQ(joint(), doc("unix.txt") + ",1\r\n");
}

TEST_F(SearchRunTest, LineNumbersPast32767AreTrue)
{
    std::string bytes;
    for (int i = 1; i <= 40000; ++i)
        bytes += i == 32768 || i == 40000 ? "hit\r\n" : "line\r\n";
    writeFile(doc("big.txt"), bytes);
    ASSERT_EQ(run("hit"), SearchRunResult::Completed);
    EXPECT_EQ(joint(), doc("big.txt") + ",32768\r\n" + doc("big.txt") + ",40000\r\n");
}

TEST_F(SearchRunTest, EmptyDirectoryGivesEmptyWorkFiles)
{
    writeFile(state.paths.dataFile.bytes(), "old\r\n");
    writeFile(state.paths.jointFile.bytes(), "old,1\r\n");
    ASSERT_EQ(run("x"), SearchRunResult::Completed);
    EXPECT_EQ(data(), "");
    EXPECT_EQ(joint(), "");
    EXPECT_TRUE(edit1Writes.empty());
}

TEST_F(SearchRunTest, EmptySearchStringTouchesNothingButTheSelection)
{
    writeFile(doc("a.txt"), "a\r\n");
    writeFile(doc("b.txt"), "b\r\n");
    writeFile(state.paths.dataFile.bytes(), "old\r\n");
    writeFile(state.paths.jointFile.bytes(), "old,1\r\n");
    fileList = std::make_unique<FileList>();
    fileList->setDirectory(docs());
    fileList->select(1);
    state.fileIndex = 5;

    EXPECT_EQ(run(""), SearchRunResult::EmptySearchString);

    EXPECT_EQ(fileList->selectedIndex(), 0);
    EXPECT_EQ(state.fileIndex, 0);
    EXPECT_EQ(data(), "old\r\n");
    EXPECT_EQ(joint(), "old,1\r\n");
    EXPECT_TRUE(edit1Writes.empty());
    EXPECT_TRUE(state.dataFile.path().empty()); // not even bound
}

TEST_F(SearchRunTest, ThePathIsTheOneReadBackFromEdit1)
{
    writeFile(doc("a.txt"), "x hit\r\n");
    fileList = std::make_unique<FileList>();
    fileList->setDirectory(docs());
    SearchRunInputs inputs{ShortString("hit"), true, *fileList, [this](const std::string& text) { edit1 = text; },
        // An edit control that gives back another spelling of the same file.
        [this] { return docs() + "/./" + edit1.substr(docs().size() + 1); }};
    ASSERT_EQ(runSearch(state, inputs), SearchRunResult::Completed);
    EXPECT_EQ(joint(), docs() + "/./a.txt,1\r\n");
}

TEST_F(SearchRunTest, OnlyDataFileAndJointFileAmongTheListedFilesAreNotScanned)
{
    // The work files live in the searched directory and already hold the
    // string; a hard link to JointFile is listed under another name too.
    // PointerFile is only bound by the run: it is searched like any file.
    setWorkFiles(docs() + "/", "DATA.TXT", "JOINT.TXT", "POINTER.TXT");
    writeFile(state.paths.dataFile.bytes(), repeatLine("hit", 100));
    writeFile(state.paths.jointFile.bytes(), "");
    writeFile(state.paths.pointerFile.bytes(), docs() + "/hit.txt,1\r\n");
    ASSERT_EQ(::link(state.paths.jointFile.bytes().c_str(), doc("linked.txt").c_str()), 0);
    writeFile(doc("hit.txt"), "a hit\r\n");
    writeFile(doc("zz.txt"), "hit again\r\n");

    ASSERT_EQ(run("hit"), SearchRunResult::Completed);

    EXPECT_EQ(data(), "a hit\r\n" + docs() + "/hit.txt,1\r\nhit again\r\n");
    EXPECT_EQ(joint(), doc("hit.txt") + ",1\r\n" + doc("POINTER.TXT") + ",1\r\n" + doc("zz.txt") + ",1\r\n");
    EXPECT_EQ(readFile(state.paths.pointerFile.bytes()), docs() + "/hit.txt,1\r\n");
    // Every listed file still had its turn.
    EXPECT_EQ(edit1Writes.size(), 6u);
}

TEST_F(SearchRunTest, UnusableWorkFilePathsAreRefusedBeforeAnythingIsTouched)
{
    const std::string settings = "設定ファイルの [Install] InstallDir と [UseFile] DataFile, JointFile, PointerFile を確認して下さい";
    writeFile(doc("a.txt"), "hit\r\n");
    writeFile(work() + "/DATA.TXT", "old data\r\n");
    writeFile(work() + "/JOINT.TXT", "old joint\r\n");
    ASSERT_EQ(::link((work() + "/JOINT.TXT").c_str(), (work() + "/SAME.TXT").c_str()), 0);
    struct {
        const char* name;
        std::string data, joint, pointer;
        std::string message;
    } cases[] = {
        // A start abandoned before the paths were formed: the message sends the
        // person to the error shown at start before the work-file settings.
        {"all empty (no settings read)", "", "", "",
            "作業ファイルが決まっていません。起動時にエラーが表示された場合は、その原因 (設定ファイルの [Default] DefaultDir など)"
            " を直してプログラムを起動し直して下さい。そうでない場合は" + settings},
        {"one empty", work() + "/DATA.TXT", "", work() + "/P.TXT", "作業ファイルが設定されていません。" + settings},
        {"no settings file", "ErrorError", "ErrorError", "ErrorError", "作業ファイルの DataFile と JointFile が同じファイルです。" + settings},
        {"data is pointer", work() + "/DATA.TXT", work() + "/JOINT.TXT", work() + "/DATA.TXT",
            "作業ファイルの DataFile と PointerFile が同じファイルです。" + settings},
        {"joint and pointer by inode", work() + "/DATA.TXT", work() + "/JOINT.TXT", work() + "/SAME.TXT",
            "作業ファイルの JointFile と PointerFile が同じファイルです。" + settings},
        {"same file by another spelling", work() + "/DATA.TXT", work() + "/./DATA.TXT", work() + "/P.TXT",
            "作業ファイルの DataFile と JointFile が同じファイルです。" + settings},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state.paths.dataFile = ShortString(c.data);
        state.paths.jointFile = ShortString(c.joint);
        state.paths.pointerFile = ShortString(c.pointer);
        edit1Writes.clear();
        try {
            run("hit");
            ADD_FAILURE() << "the run was not refused";
        } catch (const EInOutError& error) {
            ADD_FAILURE() << "an input/output error instead: " << error.code();
        } catch (const ProgramError& error) {
            EXPECT_EQ(error.message(), programText(c.message));
        }
        EXPECT_EQ(readFile(work() + "/DATA.TXT"), "old data\r\n");
        EXPECT_EQ(readFile(work() + "/JOINT.TXT"), "old joint\r\n");
        EXPECT_TRUE(edit1Writes.empty());
        EXPECT_EQ(state.dataFile.state(), TextChannel::State::Closed);
        EXPECT_EQ(state.jointFile.state(), TextChannel::State::Closed);
    }
    EXPECT_FALSE(fileExists(work() + "/P.TXT"));
}

// A directory so deep that no hit location in any of its files could be
// written whole lists nothing; the run says so instead of finding nothing,
// and the work files keep the previous run.
// Every file of a chosen directory of long paths is listed and searched,
// however large, and its hit locations are written whole: files at 253
// bytes of path, one of 10 MB without a hit, one of 20,000 lines at 250
// bytes (hit locations of 255 bytes and of more).
TEST_F(SearchRunTest, ADirectoryOfLongPathsIsSearchedWithItsHitLocationsWhole)
{
    std::string deep = docs();
    while (deep.size() < 246)
        deep += "/" + std::string(std::min<std::size_t>(100, 246 - deep.size() - 1), 'd');
    ASSERT_EQ(deep.size(), 246u);
    std::filesystem::create_directories(deep);
    writeFile(deep + "/abcdef", "hit\r\n");
    ASSERT_TRUE(test::makeSparseFile(deep + "/bigbig", 10'000'000));
    std::string lines;
    for (int n = 1; n <= 20000; ++n)
        lines += (n == 1 || n == 9999 || n == 10000 || n == 20000 ? "hit " : "line ") + std::to_string(n) + "\r\n";
    writeFile(deep + "/nnn", lines);
    fileList = std::make_unique<FileList>();
    fileList->setDirectory(deep);
    ASSERT_EQ(fileList->names().size(), 3u);

    for (const unsigned scanning : {1u, 8u}) {
        SCOPED_TRACE(std::to_string(scanning) + " threads");
        threads = scanning;
        edit1Writes.clear();
        ASSERT_EQ(run("hit"), SearchRunResult::Completed);
        EXPECT_EQ(data(), "hit\r\nhit 1\r\nhit 9999\r\nhit 10000\r\nhit 20000\r\n");
        EXPECT_EQ(joint(), deep + "/abcdef,1\r\n" + deep + "/nnn,1\r\n" + deep + "/nnn,9999\r\n" + deep
                               + "/nnn,10000\r\n" + deep + "/nnn,20000\r\n");
        EXPECT_EQ(edit1Writes, (std::vector<std::string>{deep + "/abcdef", deep + "/bigbig", deep + "/nnn"}));
    }
}

TEST_F(SearchRunTest, AVanishedFileEndsTheRunWithFileNotFound)
{
    writeFile(doc("a.txt"), "hit 1\r\n");
    writeFile(doc("b.txt"), "hit 2\r\n");
    writeFile(doc("c.txt"), "hit 3\r\n");
    fileList = std::make_unique<FileList>();
    fileList->setDirectory(docs());
    ASSERT_EQ(::unlink(doc("b.txt").c_str()), 0);

    const EInOutError error = test::inOutErrorOf([&] { run("hit"); });
    EXPECT_EQ(error.code(), 2);
    EXPECT_EQ(error.message(), programText("ファイルが見つかりません"));
    // Abandoned at b.txt: c.txt never had its turn, and the work files stay
    // open with the hit of a.txt still in DataFile's buffer.
    EXPECT_EQ(edit1Writes, (std::vector<std::string>{doc("a.txt"), doc("b.txt")}));
    EXPECT_EQ(state.dataFile.state(), TextChannel::State::Writing);
    EXPECT_EQ(data(), "");

    // The next run starts afresh.
    writeFile(doc("b.txt"), "hit 2\r\n");
    edit1Writes.clear();
    ASSERT_EQ(run("hit"), SearchRunResult::Completed);
    EXPECT_EQ(data(), "hit 1\r\nhit 2\r\nhit 3\r\n");
}

// Puts a directory with a file of hits back at `path` when the run asks
// its first question, before the first file is opened.
class PutBackOnFirstQuestion : public SearchRunObserver {
public:
    explicit PutBackOnFirstQuestion(std::string path) : path_(std::move(path)) {}

    bool stopRequested(const SearchProgress&) override
    {
        if (!putBack_) {
            putBack_ = true;
            std::filesystem::create_directory(path_);
            test::writeFile(path_ + "/a.txt", "hit from elsewhere\r\n");
        }
        return false;
    }

private:
    std::string path_;
    bool putBack_ = false;
};

// The chosen directory gone between its listing and the run: its files end
// the run as the vanished files they are, and what another user puts back
// at its path once the run has started is never opened, by the path of a
// listed file neither.
TEST_F(SearchRunTest, AChosenDirectoryGoneAtTheStartIsNeverReachedByPathAgain)
{
    writeFile(doc("a.txt"), "hit 1\r\n");
    fileList = std::make_unique<FileList>();
    fileList->setDirectory(docs());
    ASSERT_EQ(::rename(docs().c_str(), (docs() + ".old").c_str()), 0);
    PutBackOnFirstQuestion putBack(docs());
    observer = &putBack;

    const EInOutError error = test::inOutErrorOf([&] { run("hit"); });
    EXPECT_EQ(error.code(), 2);
    EXPECT_EQ(edit1Writes, (std::vector<std::string>{doc("a.txt")}));
    EXPECT_EQ(data(), "");
}

// A chosen directory that may be searched but no longer read when the run
// starts is still searched: its files are opened by name in it, as their
// paths would reach them.  Root reads any directory, so the run goes as an
// ordinary user.
TEST_F(SearchRunTest, AChosenDirectorySearchableButNotReadableIsSearched)
{
    writeFile(doc("a.txt"), "hit 1\r\n");
    writeFile(doc("b.txt"), "hit 2\r\n");
    fileList = std::make_unique<FileList>();
    fileList->setDirectory(docs());
    openToOrdinaryUser();
    ASSERT_EQ(::chmod(docs().c_str(), 0333), 0);

    constexpr int kFailed = 200, kWrongHits = 201;
    for (const unsigned scanning : {1u, 8u}) {
        SCOPED_TRACE(std::to_string(scanning) + " threads");
        threads = scanning;
        const int result = test::asOrdinaryUser([&] {
            try {
                if (run("hit") != SearchRunResult::Completed)
                    return kFailed;
            } catch (...) {
                return kFailed;
            }
            return data() == "hit 1\r\nhit 2\r\n" ? 0 : kWrongHits;
        });
        EXPECT_EQ(result, 0);
    }
    ::chmod(docs().c_str(), 0755);
}

// The work files of an abandoned run hold on disk the whole 128-byte
// buffers of what was written to them, and nothing more.
TEST_F(SearchRunTest, AnAbandonedRunLeavesTheWholeBuffersOfItsHits)
{
    std::string hits;
    for (int i = 0; i < 300; ++i)
        hits += "line " + std::to_string(i) + " hit\r\n";
    writeFile(doc("a.txt"), hits);
    writeFile(doc("b.txt"), "hit 2\r\n");
    fileList = std::make_unique<FileList>();
    fileList->setDirectory(docs());
    ASSERT_EQ(::unlink(doc("b.txt").c_str()), 0);

    EXPECT_THROW(run("hit"), EInOutError);
    std::string joint;
    for (int i = 1; i <= 300; ++i)
        joint += doc("a.txt") + "," + std::to_string(i) + "\r\n";
    auto wholeBuffers = [](const std::string& bytes) { return bytes.substr(0, bytes.size() / 128 * 128); };
    EXPECT_EQ(data(), wholeBuffers(hits));
    EXPECT_EQ(this->joint(), wholeBuffers(joint));
    EXPECT_GT(data().size(), 3000u);
    EXPECT_EQ(state.dataFile.state(), TextChannel::State::Writing);
    EXPECT_EQ(state.jointFile.state(), TextChannel::State::Writing);
}

// A run over the work files of a larger earlier run (emptied while the
// run starts) leaves nothing of them, completed or abandoned, with one
// thread or several; an abandoned run before its first hit leaves them
// empty.
TEST_F(SearchRunTest, NothingOfTheEarlierWorkFilesOutlastsTheNextRun)
{
    struct Case {
        const char* what;
        unsigned threads;
        bool vanishing; // b.txt vanishes before its turn: the run is abandoned there
        std::string firstFile;
    };
    std::string hits;
    for (int i = 0; i < 3000; ++i)
        hits += "line " + std::to_string(i) + " hit\r\n";
    const std::vector<Case> cases = {
        {"completed, one thread", 1, false, hits},
        {"completed, four threads", 4, false, hits},
        {"abandoned, one thread", 1, true, hits},
        {"abandoned, four threads", 4, true, hits},
        {"abandoned before any hit, one thread", 1, true, "no\r\n"},
        {"abandoned before any hit, four threads", 4, true, "no\r\n"},
    };
    auto wholeBuffers = [](const std::string& bytes) { return bytes.substr(0, bytes.size() / 128 * 128); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(doc("a.txt"), c.firstFile);
        writeFile(doc("b.txt"), "hit 2\r\n");
        fileList = std::make_unique<FileList>();
        fileList->setDirectory(docs());
        writeFile(state.paths.dataFile.bytes(), std::string(8 << 20, 'd'));
        writeFile(state.paths.jointFile.bytes(), std::string(4 << 20, 'j'));
        threads = c.threads;
        std::string data = c.firstFile == hits ? hits : "";
        std::string joint;
        for (int i = 1; i <= 3000 && !data.empty(); ++i)
            joint += doc("a.txt") + "," + std::to_string(i) + "\r\n";
        if (c.vanishing) {
            ASSERT_EQ(::unlink(doc("b.txt").c_str()), 0);
            EXPECT_THROW(run("hit"), EInOutError);
            data = wholeBuffers(data);
            joint = wholeBuffers(joint);
        } else {
            ASSERT_EQ(run("hit"), SearchRunResult::Completed);
            data += "hit 2\r\n";
            joint += doc("b.txt") + ",1\r\n";
        }
        EXPECT_EQ(this->data(), data);
        EXPECT_EQ(this->joint(), joint);
        state.dataFile.bind("");
        state.jointFile.bind("");
    }
}

// The program-wide file index is 16 bits wide; the run counts in an int, so
// that a directory of more than 32,767 files is searched to its end rather
// than given up silently after entry 32,767.
TEST_F(SearchRunTest, DirectoriesOfMoreThan32767FilesAreSearchedToTheEnd)
{
    for (int i = 0; i < 32770; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "f%05d", i);
        int fd = ::open(doc(name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    writeFile(doc("zz.txt"), "last hit\r\n");
    ASSERT_EQ(run("hit"), SearchRunResult::Completed);
    EXPECT_EQ(joint(), doc("zz.txt") + ",1\r\n");
    EXPECT_EQ(edit1Writes.size(), 32771u);
}

// One searched file is open at a time: when the next file's turn comes, the
// last one has been closed.
TEST_F(SearchRunTest, OneSearchedFileIsOpenAtATime)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
        writeFile(doc(name), "hit\r\n");
    auto openFiles = [] {
        std::size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            (void)entry;
            ++count;
        }
        return count;
    };
    fileList = std::make_unique<FileList>();
    fileList->setDirectory(docs());
    std::vector<std::size_t> counts;
    SearchRunInputs inputs{ShortString("hit"), true, *fileList,
        [&](const std::string& text) {
            counts.push_back(openFiles());
            edit1 = text;
        },
        [this] { return edit1; }};
    ASSERT_EQ(runSearch(state, inputs), SearchRunResult::Completed);
    ASSERT_EQ(counts.size(), 4u);
    EXPECT_EQ(counts, std::vector<std::size_t>(4, counts.front()));
    EXPECT_EQ(data(), "hit\r\nhit\r\nhit\r\nhit\r\n");
}

// Stops the run at its question number `stopAt` (0 = the first), and
// keeps the progress it was shown at each question.
class StopAtQuestion : public SearchRunObserver {
public:
    explicit StopAtQuestion(int stopAt) : stopAt_(stopAt) {}

    bool stopRequested(const SearchProgress& progress) override
    {
        seen.push_back(progress);
        return static_cast<int>(seen.size()) > stopAt_;
    }

    std::vector<SearchProgress> seen;

private:
    int stopAt_;
};

bool isFirstPartOf(const std::vector<std::string>& part, const std::vector<std::string>& whole)
{
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// Three files, the middle one read in several blocks with hits all through
// it, so that the run is asked many times inside it.
class SearchRunStopTest : public SearchRunTest {
protected:
    SearchRunStopTest()
    {
        writeFile(doc("a.txt"), "hit a1\r\nno\r\nhit a2\r\n");
        std::string big;
        for (int i = 0; i < 20000; ++i)
            big += (i % 7 == 0 ? "hit " : "not ") + std::to_string(i) + "\r\n";
        writeFile(doc("b.txt"), big);
        writeFile(doc("c.txt"), "last hit\r\n");
    }
};

TEST_F(SearchRunStopTest, AnObserverThatNeverStopsChangesNothing)
{
    ASSERT_EQ(run("hit"), SearchRunResult::Completed);
    const std::string unwatchedData = data();
    const std::string unwatchedJoint = joint();
    const std::vector<std::string> unwatchedEdit1 = edit1Writes;

    edit1Writes.clear();
    StopAtQuestion never(INT32_MAX);
    observer = &never;
    ASSERT_EQ(run("hit"), SearchRunResult::Completed);
    EXPECT_EQ(data(), unwatchedData);
    EXPECT_EQ(joint(), unwatchedJoint);
    EXPECT_EQ(edit1Writes, unwatchedEdit1);
    EXPECT_EQ(state.fileIndex, 3);
    EXPECT_EQ(fileList->selectedIndex(), -1);

    // Asked before each file and inside each; the counts only grow, and the
    // last question comes with the third file's turn.
    ASSERT_GT(never.seen.size(), 6u);
    for (std::size_t i = 1; i < never.seen.size(); ++i) {
        EXPECT_GE(never.seen[i].filesSearched, never.seen[i - 1].filesSearched);
        EXPECT_GE(never.seen[i].hits, never.seen[i - 1].hits);
    }
    EXPECT_EQ(never.seen.front().filesListed, 3);
    EXPECT_EQ(never.seen.front().file, "");
    EXPECT_EQ(never.seen.back().filesSearched, 2);
    EXPECT_EQ(never.seen.back().file, doc("c.txt"));
    EXPECT_EQ(never.seen.back().hits, static_cast<std::int64_t>(linesOf(data()).size()) - 1);
}

TEST_F(SearchRunStopTest, AnObserverDoesNotChangeTheErrors)
{
    fileList = std::make_unique<FileList>();
    fileList->setDirectory(docs());
    ASSERT_EQ(::unlink(doc("c.txt").c_str()), 0);
    StopAtQuestion never(INT32_MAX);
    observer = &never;
    EXPECT_EQ(test::inOutCodeOf([&] { run("hit"); }), 2);
    // Abandoned as without an observer: the work files stay open.
    EXPECT_EQ(state.dataFile.state(), TextChannel::State::Writing);
    EXPECT_EQ(edit1, doc("c.txt"));
}

// Wherever the stop comes, the work files are closed and hold the first
// records of the whole run, each DataFile line with its JointFile record.
TEST_F(SearchRunStopTest, AStopAnywhereLeavesTheFirstWholeRecords)
{
    ASSERT_EQ(run("hit"), SearchRunResult::Completed);
    const std::vector<std::string> wholeData = linesOf(data());
    const std::vector<std::string> wholeJoint = linesOf(joint());
    StopAtQuestion never(INT32_MAX);
    observer = &never;
    run("hit");
    const int questions = static_cast<int>(never.seen.size());

    std::size_t longestStopped = 0;
    for (int stopAt = 0; stopAt <= questions; ++stopAt) {
        SCOPED_TRACE("stopped at question " + std::to_string(stopAt));
        StopAtQuestion stop(stopAt);
        observer = &stop;
        const SearchRunResult result = run("hit");
        EXPECT_EQ(result, stopAt < questions ? SearchRunResult::Stopped : SearchRunResult::Completed);
        EXPECT_EQ(state.dataFile.state(), TextChannel::State::Closed);
        EXPECT_EQ(state.jointFile.state(), TextChannel::State::Closed);
        const std::vector<std::string> dataLines = linesOf(data());
        const std::vector<std::string> jointLines = linesOf(joint());
        EXPECT_EQ(dataLines.size(), jointLines.size());
        EXPECT_TRUE(isFirstPartOf(dataLines, wholeData));
        EXPECT_TRUE(isFirstPartOf(jointLines, wholeJoint));
        if (result == SearchRunResult::Stopped) {
            EXPECT_EQ(static_cast<std::int64_t>(dataLines.size()), stop.seen.back().hits);
            longestStopped = std::max(longestStopped, dataLines.size());
        }
    }
    // Some stops came in the middle of b.txt, with some of its hits kept.
    EXPECT_GT(longestStopped, 2u);
    EXPECT_LT(longestStopped, wholeData.size());
}

TEST_F(SearchRunStopTest, AStoppedRunClosesTheFileItWasReading)
{
    auto openFiles = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator());
    };
    list(); // which holds its directory open
    const auto before = openFiles();
    StopAtQuestion inTheMiddle(5); // inside b.txt
    observer = &inTheMiddle;
    ASSERT_EQ(run("hit"), SearchRunResult::Stopped);
    EXPECT_EQ(inTheMiddle.seen.back().file, doc("b.txt"));
    EXPECT_EQ(openFiles(), before);
    // Edit1, the file list and the file index stay on the file being read.
    EXPECT_EQ(edit1, doc("b.txt"));
    EXPECT_EQ(fileList->selectedIndex(), 1);
    EXPECT_EQ(state.fileIndex, 1);
}

// A device that never ends, behind the one file that reports no length
// (the others read as they are): the run reads it until it is stopped.
TEST_F(SearchRunStopTest, AFileThatNeverEndsIsStoppedInItsMiddle)
{
    writeFile(doc("b.txt"), "");
    struct Endless : SearchSource {
        std::size_t read(HostFile& file, char* into, std::size_t size) override
        {
            if (std::size_t got = file.read(into, size))
                return got;
            static const std::string line = "endless hit\r\n";
            for (std::size_t i = 0; i < size; ++i, ++at)
                into[i] = line[at % line.size()];
            return size;
        }
        std::size_t at = 0;
    } endless;
    StopAtQuestion later(10);
    observer = &later;
    const SearchRunResult result = [&] {
        ScopedSearchSource inPlace(endless);
        return run("hit");
    }();
    ASSERT_EQ(result, SearchRunResult::Stopped);
    const std::vector<std::string> dataLines = linesOf(data());
    const std::vector<std::string> jointLines = linesOf(joint());
    ASSERT_GT(dataLines.size(), 2u);
    ASSERT_EQ(jointLines.size(), dataLines.size());
    EXPECT_EQ(dataLines.back(), "endless hit");
    EXPECT_EQ(jointLines.back(), doc("b.txt") + "," + std::to_string(dataLines.size() - 2));
}

} // namespace
} // namespace merivand

namespace merivand {
namespace {

// What a run leaves: the work files on disk, its error, Edit1, the
// selection and the file index.
struct RunOutcome {
    std::string data;
    std::string joint;
    int error = 0; // the input/output error's code; 0: none
    std::string edit1;
    int selected = 0;
    int fileIndex = 0;
    friend bool operator==(const RunOutcome&, const RunOutcome&) = default;
};

class ThreadedRunTest : public SearchRunTest {
protected:
    RunOutcome runOn(unsigned threads, const std::string& searchString, bool caseSensitive, SearchRules rules = {})
    {
        fileList = std::make_unique<FileList>();
        fileList->setDirectory(docs());
        return runOnList(threads, searchString, caseSensitive, rules);
    }

    // Runs over the file list as it is (listed before files were removed).
    RunOutcome runOnList(unsigned threads, const std::string& searchString, bool caseSensitive, SearchRules rules = {})
    {
        this->threads = threads;
        this->rules = rules;
        RunOutcome outcome;
        try {
            run(searchString, caseSensitive);
        } catch (const EInOutError& error) {
            outcome.error = error.code();
        }
        outcome.data = data();
        outcome.joint = joint();
        outcome.edit1 = edit1;
        outcome.selected = fileList->selectedIndex();
        outcome.fileIndex = state.fileIndex;
        return outcome;
    }

    // Runs over the file list on `threads` threads in a child process whose
    // files can grow to `limit` bytes only, so that a write of the work
    // files fails as on a full disk (SIGXFSZ ignored: the write gets EFBIG);
    // the run's input/output error code, or 0.
    int runWithFileSizeLimit(unsigned threads, rlim_t limit)
    {
        const pid_t child = ::fork();
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit fileSize{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &fileSize);
            ::_exit(runOnList(threads, "hit", false).error);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
            return -1;
        return WEXITSTATUS(status);
    }
};

// Random trees give byte-identical work files with one thread and with
// many, under random text rules: the listed files first, then with
// Subfolders the files of each walked directory.
TEST_F(ThreadedRunTest, RandomTreesGiveWhatOneThreadGives)
{
    std::mt19937 random(4242);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    const std::string alphabet = "\r\r\n\naAbB \x83\x65\x45\x1a"s;
    for (int round = 0; round < 25; ++round) {
        std::filesystem::remove_all(docs());
        std::vector<std::string> directories{docs()};
        ::mkdir(docs().c_str(), 0700);
        for (std::size_t d = pick(4); d > 0; --d) {
            directories.push_back(directories[pick(directories.size())] + "/d" + std::to_string(d));
            ::mkdir(directories.back().c_str(), 0700);
        }
        const std::size_t files = pick(30);
        for (std::size_t i = 0; i < files; ++i) {
            std::string bytes;
            // Some files large enough for several read blocks and many hits.
            const std::size_t size = pick(6) == 0 ? 100000 + pick(300000) : pick(2000);
            while (bytes.size() < size) {
                char c = alphabet[pick(alphabet.size())];
                if (c == '\x1a' && pick(50) != 0)
                    c = 'a';
                bytes += c;
            }
            writeFile(directories[pick(directories.size())] + "/f" + std::to_string(i) + ".txt", bytes);
        }
        const std::string needle = std::string(1 + pick(2), "abAB"[pick(4)]);
        const bool caseSensitive = pick(2) == 0;
        SearchRules rules;
        rules.anyLineEnd = pick(2) == 0;
        rules.wholeLine = pick(2) == 0;
        rules.wholeCharacters = pick(2) == 0;
        rules.subfolders = pick(3) != 0;
        const RunOutcome one = runOn(1, needle, caseSensitive, rules);
        for (unsigned threads : {2u, 3u, 8u}) {
            SCOPED_TRACE("round " + std::to_string(round) + ", threads " + std::to_string(threads));
            ASSERT_EQ(runOn(threads, needle, caseSensitive, rules), one);
        }
    }
}

// A file that vanished after the listing, in the middle of the list: the same
// error, the same abandoned-run files (the whole 128-byte buffers of the
// hits of the files before it), and Edit1, the selection and the file index
// on it, with one thread and with many.
TEST_F(ThreadedRunTest, AFailingFileInTheMiddleEndsTheRunAsWithOneThread)
{
    for (int i = 0; i < 40; ++i)
        writeFile(doc("f" + std::to_string(100 + i) + ".txt"), repeatLine("a hit in file " + std::to_string(i), 50 + i));
    const std::string vanished = doc("f120.txt");
    fileList = std::make_unique<FileList>();
    fileList->setDirectory(docs());
    ASSERT_EQ(::unlink(vanished.c_str()), 0);
    const RunOutcome one = runOnList(1, "hit", false);
    EXPECT_EQ(one.error, 2);
    EXPECT_EQ(one.edit1, vanished);
    EXPECT_EQ(one.fileIndex, 20);
    EXPECT_GT(one.data.size(), 10000u);
    EXPECT_EQ(one.data.size() % 128, 0u);
    for (unsigned threads : {2u, 4u, 16u}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        EXPECT_EQ(runOnList(threads, "hit", false), one);
        EXPECT_EQ(state.dataFile.state(), TextChannel::State::Writing);
        EXPECT_EQ(state.jointFile.state(), TextChannel::State::Writing);
    }
}

// A write of the work files that fails in the middle of the run ends it
// with "disk full" (101); the work files hold the same whole 128-byte blocks
// of their first bytes (a JointFile full to the limit, and the DataFile
// lines written before it) whether the hits were written hit by hit (one
// thread) or many at a time (several), also where the failing write was one
// of the large blocks.
TEST_F(ThreadedRunTest, AFailingWriteLeavesTheSameWholeBlocksAsWithOneThread)
{
    for (int i = 0; i < 40; ++i)
        writeFile(doc("f" + std::to_string(100 + i) + ".txt"), repeatLine("a hit in file " + std::to_string(i), 200 + i));
    const RunOutcome whole = runOn(1, "hit", false);
    ASSERT_GT(whole.data.size(), 150000u);
    auto isStartOf = [](const std::string& part, const std::string& of) { return of.compare(0, part.size(), part) == 0; };
    for (rlim_t limit : {rlim_t{128} * 3, rlim_t{128} * 1000}) {
        SCOPED_TRACE("limit " + std::to_string(limit));
        ASSERT_EQ(runWithFileSizeLimit(1, limit), 101);
        const std::string data = this->data();
        const std::string joint = this->joint();
        // The file that reached the limit first is full to it; both hold
        // whole blocks of what the whole run writes.
        EXPECT_EQ(std::max(data.size(), joint.size()), limit);
        for (const std::string* file : {&data, &joint})
            EXPECT_EQ(file->size() % 128, 0u);
        EXPECT_TRUE(isStartOf(data, whole.data));
        EXPECT_TRUE(isStartOf(joint, whole.joint));
        EXPECT_GT(data.size(), 0u);
        for (unsigned threads : {2u, 8u}) {
            SCOPED_TRACE("threads " + std::to_string(threads));
            ASSERT_EQ(runWithFileSizeLimit(threads, limit), 101);
            EXPECT_EQ(this->data(), data);
            EXPECT_EQ(this->joint(), joint);
        }
    }
}

} // namespace
} // namespace merivand
