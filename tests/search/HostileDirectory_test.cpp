// Search runs over directories that hold what a careful program must not
// trip over: FIFOs, sockets, devices, broken and looping links, files that
// change between listing and scanning or while they are scanned, a huge
// file without line end, binary and malformed text, and file names made to
// break a naive hit location or command line.  Each goes through the real
// road: file list, search run, hand-over, viewer load or editor start.

#include "search/SearchRun.h"

#include "app/ProgramState.h"
#include "platform/CodePage.h"
#include "platform/DetachedStart.h"
#include "platform/Errors.h"
#include "platform/FileList.h"
#include "results/EditorLaunch.h"
#include "results/HandOver.h"
#include "support/InOutCode.h"
#include "support/OrdinaryUser.h"
#include "support/RecordingList.h"
#include "support/SearchRunFixture.h"
#include "support/SpecialFiles.h"
#include "support/TempDir.h"
#include "viewer/ViewerLoad.h"
#include "workfiles/HitLocation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace merivand {
namespace {

using namespace std::string_literals;
using test::readFile;
using test::writeFile;

using test::makeSocket;

// The message of an error as UTF-8.
std::string messageOf(const ProgramError& error)
{
    return toDisplayUtf8(error.message());
}

// The search run's fixture over Shift JIS, the install directory being work/.
class HostileDirectory : public test::SearchRunFixture {
protected:
    HostileDirectory()
    {
        setActiveCodePage(CodePage::ShiftJis);
        state.paths.installDir = ShortString(work() + "/");
    }

    SearchRunResult run(const std::string& searchString, bool caseSensitive = false, unsigned threads = 1)
    {
        SearchRunInputs given = inputs(searchString, caseSensitive);
        given.threads = threads;
        return runSearch(state, given);
    }

    // Root reads and lists whatever the modes say, so this run goes as an
    // ordinary user (in a child process when the suite runs as root).  The
    // child's result is the code of the run's error once its message has
    // been found to be access denied and `leftAsItShould` holds of what the
    // run left; otherwise one of the codes below.
    static constexpr int kWrongMessage = 250, kLeftWrong = 251, kNoError = 252;
    int accessDeniedRun(const std::function<bool()>& leftAsItShould)
    {
        return test::asOrdinaryUser([&] {
            try {
                run("needle");
            } catch (const EInOutError& error) {
                if (messageOf(error) != "ファイルへのアクセスが拒否されました")
                    return kWrongMessage;
                return leftAsItShould() ? error.code() : kLeftWrong;
            }
            return kNoError;
        });
    }
};

TEST_F(HostileDirectory, SpecialEntriesAreNeitherListedNorOpened)
{
    writeFile(doc("hit.txt"), "a needle\r\n");
    ASSERT_EQ(::mkfifo(doc("fifo").c_str(), 0600), 0);
    makeSocket(doc("socket"));
    ASSERT_EQ(::symlink("/dev/zero", doc("zero").c_str()), 0);       // an endless device
    ASSERT_EQ(::symlink("/dev/null", doc("null").c_str()), 0);
    ASSERT_EQ(::symlink(doc("missing").c_str(), doc("broken").c_str()), 0);
    ASSERT_EQ(::symlink(doc("loop-b").c_str(), doc("loop-a").c_str()), 0);
    ASSERT_EQ(::symlink(doc("loop-a").c_str(), doc("loop-b").c_str()), 0);
    ASSERT_EQ(::symlink(doc("self").c_str(), doc("self").c_str()), 0);
    ASSERT_EQ(::mkdir(doc("subdir").c_str(), 0700), 0);
    writeFile(doc("subdir/inner.txt"), "needle\r\n");
    ASSERT_EQ(::symlink(doc("subdir").c_str(), doc("dirlink").c_str()), 0);
    ASSERT_EQ(::symlink(doc("hit.txt").c_str(), doc("link-to-hit").c_str()), 0);

    ASSERT_EQ(list().names(), (std::vector<ShortString>{"hit.txt", "link-to-hit"}));
    ASSERT_EQ(run("needle"), SearchRunResult::Completed);
    EXPECT_EQ(data(), "a needle\r\na needle\r\n");
    EXPECT_EQ(joint(), doc("hit.txt") + ",1\r\n" + doc("link-to-hit") + ",1\r\n");
}

// An entry that becomes something else after the listing is opened as it
// is then: a special file is refused instead of read or waited on, a
// missing one is not found.  The run ends at that entry with the error;
// the next run, over the list read anew, starts afresh.  On one thread and
// on several, whose workers open the files in tables of their own.
TEST_F(HostileDirectory, EntryThatChangesAfterTheListingEndsTheRunWithItsError)
{
    struct Case {
        const char* change;
        std::function<void(const std::string&)> replace;
        int code;
        const char* message;
        const char* failsAt = "b.txt";
    };
    const std::vector<Case> cases = {
        {"removed", [](const std::string& p) { ::unlink(p.c_str()); }, 2, "ファイルが見つかりません"},
        {"directory removed too",
         [this](const std::string&) { std::filesystem::remove_all(docs()); }, 3,
         "不正なファイル名です", "a.txt"},
        {"now a FIFO", [](const std::string& p) { ::unlink(p.c_str()); ::mkfifo(p.c_str(), 0600); }, 5,
         "ファイルへのアクセスが拒否されました"},
        {"now a directory", [](const std::string& p) { ::unlink(p.c_str()); ::mkdir(p.c_str(), 0700); }, 5,
         "ファイルへのアクセスが拒否されました"},
        {"now a link to /dev/zero", [](const std::string& p) { ::unlink(p.c_str()); ::symlink("/dev/zero", p.c_str()); },
         5, "ファイルへのアクセスが拒否されました"},
        {"now a socket", [](const std::string& p) { ::unlink(p.c_str()); makeSocket(p); }, 5,
         "ファイルへのアクセスが拒否されました"},
        {"now a broken link", [](const std::string& p) { ::unlink(p.c_str()); ::symlink("nowhere", p.c_str()); }, 2,
         "ファイルが見つかりません"},
        {"now a looping link", [](const std::string& p) { ::unlink(p.c_str()); ::symlink(p.c_str(), p.c_str()); }, 40,
         "I/O エラー (40)"},
    };
    for (std::size_t turn = 0; turn < 2 * cases.size(); ++turn) {
        const Case& c = cases[turn / 2];
        const unsigned threads = turn % 2 == 0 ? 1 : 8;
        SCOPED_TRACE(std::string(c.change) + " " + std::to_string(threads));
        ::mkdir(docs().c_str(), 0700);
        writeFile(doc("a.txt"), "needle 1\r\n");
        writeFile(doc("b.txt"), "needle 2\r\n");
        writeFile(doc("c.txt"), "needle 3\r\n");
        fileList.reset();
        ASSERT_EQ(list().names().size(), 3u);

        c.replace(doc("b.txt"));
        const EInOutError error = test::inOutErrorOf([&] { run("needle", false, threads); });
        EXPECT_EQ(error.code(), c.code);
        EXPECT_EQ(messageOf(error), c.message);
        // Abandoned at that entry: the work files are still open for writing.
        EXPECT_EQ(edit1, doc(c.failsAt));
        EXPECT_EQ(state.dataFile.state(), TextChannel::State::Writing);
        EXPECT_EQ(state.jointFile.state(), TextChannel::State::Writing);

        // The next run, over what the directory holds now, starts afresh.
        std::filesystem::remove_all(docs());
        ::mkdir(docs().c_str(), 0700);
        writeFile(doc("c.txt"), "needle 3\r\n");
        fileList.reset();
        ASSERT_EQ(run("needle", false, threads), SearchRunResult::Completed);
        EXPECT_EQ(data(), "needle 3\r\n");
        EXPECT_EQ(joint(), doc("c.txt") + ",1\r\n");
        std::filesystem::remove_all(docs());
    }
}

// The run ends at the file that may not be read, with Edit1 on it.
TEST_F(HostileDirectory, UnreadableFileEndsTheRunWithAccessDenied)
{
    writeFile(doc("a.txt"), "needle\r\n");
    writeFile(doc("b.txt"), "needle\r\n");
    ASSERT_EQ(::chmod(doc("b.txt").c_str(), 0), 0);
    openToOrdinaryUser();
    EXPECT_EQ(accessDeniedRun([&] { return edit1 == doc("b.txt"); }), 5);
}

// A searched directory that may be entered but not listed, or not even
// entered, is an error of its own, not a directory without hits: the run
// ends with access denied before any work file is touched.
TEST_F(HostileDirectory, UnlistableDirectoryEndsTheRunWithAccessDenied)
{
    writeFile(doc("a.txt"), "needle\r\n");
    openToOrdinaryUser();
    for (const mode_t mode : {0311, 0}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(docs().c_str(), mode), 0);
        const auto workFilesUntouched = [&] {
            return ::access((work() + "/DATA.TXT").c_str(), F_OK) != 0 && edit1.empty();
        };
        EXPECT_EQ(accessDeniedRun(workFilesUntouched), 5);
    }
    ASSERT_EQ(::chmod(docs().c_str(), 0700), 0);
}

// A file that another process keeps appending to is read up to the length
// it had when it was opened: the run ends, and DataFile and JointFile agree
// line for line.
TEST_F(HostileDirectory, FileThatGrowsWhileScannedIsReadToAnEnd)
{
    std::string start;
    for (int i = 0; i < 20000; ++i)
        start += "needle " + std::to_string(i) + "\r\n";
    writeFile(doc("growing.txt"), start);
    writeFile(doc("z-after.txt"), "needle z\r\n");
    ASSERT_EQ(list().names().size(), 2u);

    std::atomic<bool> stop{false};
    std::thread writer([&] {
        int fd = ::open(doc("growing.txt").c_str(), O_WRONLY | O_APPEND);
        const std::string line = "needle more\r\n";
        while (!stop && fd >= 0)
            if (::write(fd, line.data(), line.size()) < 0)
                break;
        ::close(fd);
    });
    SearchRunResult result = SearchRunResult::EmptySearchString;
    EXPECT_NO_THROW(result = run("needle"));
    stop = true;
    writer.join();
    ASSERT_EQ(result, SearchRunResult::Completed);

    const std::string hits = data();
    const std::string locations = joint();
    const auto lines = [](const std::string& s) { return std::count(s.begin(), s.end(), '\r'); };
    EXPECT_GE(lines(hits), 20001);
    EXPECT_EQ(lines(hits), lines(locations));
    EXPECT_EQ(hits.substr(0, 12), "needle 0\r\nne");
    EXPECT_EQ(hits.substr(hits.size() - 10), "needle z\r\n");
    EXPECT_EQ(locations.substr(locations.size() - (doc("z-after.txt").size() + 4)), doc("z-after.txt") + ",1\r\n");
}

// 1 GiB without a line end, sparse so that it costs no disk: one line of
// which only the first 255 bytes count.  The run goes on to the next file.
TEST_F(HostileDirectory, GigabyteWithoutLineEndIsOneLine)
{
    const std::string head = "needle at the start"s + std::string(240, 'x') + "needle too late";
    writeFile(doc("huge.bin"), head);
    ASSERT_EQ(::truncate(doc("huge.bin").c_str(), 1LL << 30), 0);
    writeFile(doc("next.txt"), "needle next\r\n");

    ASSERT_EQ(run("needle"), SearchRunResult::Completed);
    EXPECT_EQ(data(), head.substr(0, 255) + "\r\nneedle next\r\n");
    EXPECT_EQ(joint(), doc("huge.bin") + ",1\r\n" + doc("next.txt") + ",1\r\n");
}

TEST_F(HostileDirectory, BinaryAndMalformedTextIsSearchedAsBytes)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::string searchString;
        std::string hits; // DataFile after the run
        bool caseSensitive = true;
    };
    const std::vector<Case> cases = {
        {"NUL bytes around the hit", "\0\0ne\0dle\0needle\0\r\n\0\r\n"s, "needle", "\0\0ne\0dle\0needle\0\r\n"s},
        {"NUL in the search string", "a\0b\r\nab\r\n"s, "a\0b"s, "a\0b\r\n"s},
        {"lone lead bytes and bad second bytes", "\x81\r\n\x83\x7F needle \xFD\xFE\xFF\r\n"s, "NEEDLE",
         "\x83\x7F needle \xFD\xFE\xFF\r\n"s, false},
        {"lead byte right before the line end", "abc\x83\r\nneedle\x83\r\n"s, "needle", "needle\x83\r\n"s},
        {"a hit spanning a double-byte character", "\x83\x65\x83\x45\r\n"s, "\x65\x83"s, "\x83\x65\x83\x45\r\n"s},
        {"only 0x1A and what follows", "\x1Aneedle\r\n"s, "needle", ""},
        {"CR without LF, LF without CR", "needle\rneedle\nneedle\r"s, "needle", "needle\r\nneedle\nneedle\r\n"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(doc("file.bin"), c.bytes);
        ASSERT_EQ(run(c.searchString, c.caseSensitive), SearchRunResult::Completed);
        EXPECT_EQ(data(), c.hits);
    }
}

// Names that a careless program would split at the wrong comma, run
// together with the next line, or hand to the editor as several words or
// as an option.  Each is found, handed over, shown by the viewer and given
// to the editor as exactly one argument.
TEST_F(HostileDirectory, HostileFileNamesGoThroughTheWholeRoad)
{
    const std::vector<std::string> names = {
        "a,b.txt",
        "ends in comma,",
        "7,8,9",
        "line\nfeed",
        "double\"quote",
        "single'quote",
        "back\\slash",
        "%EditFile%",
        "%LineNo%,%MacroFile%",
        "-rf",
        "--help",
        " leading and trailing space ",
        "$(touch pwned)`id`;|&<>*?",
        "\xE6\xA4\x9C\xE7\xB4\xA2.txt", // 検索 in the host's UTF-8
    };
    const std::string editorDir = dir.file("editor") + "/";
    ::mkdir(editorDir.c_str(), 0700);
    writeFile(dir.file("merivand.INI"),
              "[Editor]\r\nEditorUse=1\r\nEditorName=ED\r\n[ED]\r\nEditorDir=" + editorDir
                  + "\r\nEditorPGM=edit\r\nMacroFileName=JUMP.MAC\r\nStartParam=-n%LineNo% %EditFile% -m %MacroFile%\r\n");
    state.settings.emplace(dir.file("merivand.INI"));

    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(docs());
        ::mkdir(docs().c_str(), 0700);
        writeFile(docs() + "/" + name, "first\r\nthe needle\r\n");
        fileList.reset();
        ASSERT_EQ(list().names().size(), 1u);
        const std::string listedPath = list().names()[0].bytes(); // program code page
        const std::string programPath = fromHostName(docs()).value() + "/" + listedPath;

        ASSERT_EQ(run("needle"), SearchRunResult::Completed);
        EXPECT_EQ(joint(), programPath + ",2\r\n");

        handOver(state, 0);
        EXPECT_EQ(readFile(state.paths.pointerFile.bytes()), programPath + ",2\r\n");

        test::RecordingList entries;
        std::vector<std::string> captions;
        loadViewer(state, entries, [&](const ShortString& c) { captions.push_back(c.bytes()); });
        EXPECT_EQ(captions, std::vector<std::string>{programPath});
        EXPECT_EQ(entries.entries, (std::vector<std::string>{"first", "the needle"}));
        EXPECT_EQ(entries.selected, 1);

        std::vector<StartRequest> starts;
        {
            ScopedStarter recorder([&](const StartRequest& r) { starts.push_back(r); });
            launchEditor(state);
        }
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].program, editorDir + "edit");
        EXPECT_EQ(starts[0].arguments, (std::vector<std::string>{"-n2", docs() + "/" + name, "-m", "JUMP.MAC"}));
    }
}

// Names the work files could not carry (CR, 0x1A) and names without a form
// in the code page are left out of the list, so they are never searched.
TEST_F(HostileDirectory, NamesWithoutAPlaceInTheWorkFilesAreLeftOut)
{
    const std::vector<std::string> leftOut = {"carriage\rreturn", "ctrl\x1Az", "bad utf-8 \xFF\xFE"};
    writeFile(doc("kept.txt"), "needle\r\n");
    for (const std::string& name : leftOut)
        writeFile(doc(name), "needle\r\n");
    ASSERT_EQ(list().names(), std::vector<ShortString>{"kept.txt"});
    ASSERT_EQ(run("needle"), SearchRunResult::Completed);
    EXPECT_EQ(joint(), doc("kept.txt") + ",1\r\n");
}

} // namespace
} // namespace merivand
