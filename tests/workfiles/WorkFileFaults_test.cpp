// The work files where they cannot be written: on a full disk, in a
// missing or read-only directory, on a directory or a FIFO.  The search run
// and the hand-over end with the error of the message table, at the step
// where the file fails, and a run refused before it writes anything leaves
// the previous run's work files as they were.

#include "app/ProgramState.h"
#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "platform/FileList.h"
#include "platform/HostFile.h"
#include "results/HandOver.h"
#include "search/SearchRun.h"
#include "support/OrdinaryUser.h"
#include "support/TempDir.h"
#include "workfiles/FileEmptying.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace merivand {
namespace {

using test::fileExists;
using test::readFile;
using test::TempDir;
using test::writeFile;
using State = TextChannel::State;

class WorkFileFaults : public ::testing::Test {
protected:
    WorkFileFaults()
    {
        setActiveCodePage(CodePage::ShiftJis);
        ::mkdir(docs().c_str(), 0700);
        ::mkdir(work().c_str(), 0700);
        usePaths(work() + "/DATA.TXT", work() + "/JOINT.TXT", work() + "/POINTER.TXT");
    }

    std::string docs() const { return dir.file("docs"); }
    std::string work() const { return dir.file("work"); }

    void usePaths(const std::string& data, const std::string& joint, const std::string& pointer)
    {
        state.paths.installDir = ShortString(work() + "/");
        state.paths.dataFile = ShortString(data);
        state.paths.jointFile = ShortString(joint);
        state.paths.pointerFile = ShortString(pointer);
    }

    SearchRunResult run(const std::string& searchString, unsigned threads = 1)
    {
        fileList = std::make_unique<FileList>();
        fileList->setDirectory(docs());
        SearchRunInputs inputs{ShortString(searchString), false, *fileList,
            [this](const std::string& text) { edit1 = text; }, [this] { return edit1; }};
        inputs.threads = threads;
        return runSearch(state, inputs);
    }

    // The run's input/output error, or nothing when it raised none.
    std::optional<EInOutError> runError(const std::string& searchString, unsigned threads = 1)
    {
        try {
            run(searchString, threads);
        } catch (const EInOutError& error) {
            return error;
        }
        return std::nullopt;
    }

    TempDir dir;
    ProgramState state;
    std::unique_ptr<FileList> fileList;
    std::string edit1;
};

std::string message(const EInOutError& error)
{
    return toDisplayUtf8(error.message());
}

constexpr const char* kDiskFull = "ディスクがいっぱいです";
constexpr const char* kAccessDenied = "ファイルへのアクセスが拒否されました";
constexpr const char* kInvalidName = "不正なファイル名です";

// /dev/full takes the open and refuses every byte.  A run with few hits
// fails at the final flush of the file on it; one with more than a buffer
// of hits fails at the write that fills the buffer, inside the scan.
TEST_F(WorkFileFaults, FullDiskEndsTheRunAtTheFirstBufferThatDoesNotFit)
{
    struct Case {
        const char* what;
        bool dataOnFullDisk; // else the JointFile is
        std::string hits;    // the searched file
        std::string dataOnDisk;
        std::string jointOnDisk;
    };
    const std::string manyHits = std::string(200, 'n') + " needle\r\n";
    const std::vector<Case> cases = {
        // DataFile is flushed first; JointFile's line is still in its buffer.
        {"DataFile, one hit", true, "a needle\r\n", "", ""},
        // DataFile's flush went through before JointFile's failed.
        {"JointFile, one hit", false, "a needle\r\n", "a needle\r\n", ""},
        {"DataFile, a hit line longer than the buffer", true, manyHits, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(docs() + "/a.txt", c.hits);
        if (c.dataOnFullDisk)
            usePaths("/dev/full", work() + "/JOINT.TXT", work() + "/POINTER.TXT");
        else
            usePaths(work() + "/DATA.TXT", "/dev/full", work() + "/POINTER.TXT");
        ::unlink((work() + "/DATA.TXT").c_str());
        ::unlink((work() + "/JOINT.TXT").c_str());

        const std::optional<EInOutError> error = runError("needle");
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), 101);
        EXPECT_EQ(message(*error), kDiskFull);
        // The run was abandoned: both work files are still open for writing.
        EXPECT_EQ(state.dataFile.state(), State::Writing);
        EXPECT_EQ(state.jointFile.state(), State::Writing);
        if (!c.dataOnFullDisk)
            EXPECT_EQ(readFile(work() + "/DATA.TXT"), c.dataOnDisk);
        else
            EXPECT_EQ(readFile(work() + "/JOINT.TXT"), c.jointOnDisk);
    }

    // The next run with usable paths starts afresh.
    usePaths(work() + "/DATA.TXT", work() + "/JOINT.TXT", work() + "/POINTER.TXT");
    writeFile(docs() + "/a.txt", "a needle\r\n");
    ASSERT_EQ(run("needle"), SearchRunResult::Completed);
    EXPECT_EQ(readFile(work() + "/DATA.TXT"), "a needle\r\n");
    EXPECT_EQ(readFile(work() + "/JOINT.TXT"), docs() + "/a.txt,1\r\n");
}

// Hits that fill a 128-byte buffer on a full disk, then a file that has
// vanished: the disk was full before the file's turn came, so that is the
// error, whichever work file is on the full disk.
TEST_F(WorkFileFaults, AFullDiskBeforeAFailingFileIsTheErrorReported)
{
    std::string hits;
    for (int i = 0; i < 20; ++i)
        hits += "needle " + std::to_string(i) + "\r\n";
    for (bool dataOnFullDisk : {true, false}) {
        SCOPED_TRACE(dataOnFullDisk ? "DataFile" : "JointFile");
        writeFile(docs() + "/a.txt", hits);
        writeFile(docs() + "/b.txt", "needle\r\n");
        if (dataOnFullDisk)
            usePaths("/dev/full", work() + "/JOINT.TXT", work() + "/POINTER.TXT");
        else
            usePaths(work() + "/DATA.TXT", "/dev/full", work() + "/POINTER.TXT");
        fileList = std::make_unique<FileList>();
        fileList->setDirectory(docs());
        ::unlink((docs() + "/b.txt").c_str());
        SearchRunInputs inputs{ShortString("needle"), false, *fileList,
            [this](const std::string& text) { edit1 = text; }, [this] { return edit1; }};
        try {
            runSearch(state, inputs);
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.code(), 101);
        }
    }
}

// A run refused before it writes: the previous run's DataFile, JointFile
// and PointerFile keep every byte.  JointFile is opened first, so when it
// cannot be, DataFile is not even opened.
TEST_F(WorkFileFaults, RefusedRunLeavesThePreviousWorkFilesIntact)
{
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string searchString;
        std::optional<int> code; // nothing: refused before any file is opened
        const char* message;
    };
    const std::string joint = work() + "/JOINT.TXT";
    const std::string data = work() + "/DATA.TXT";
    const std::string pointer = work() + "/POINTER.TXT";
    const std::vector<Case> cases = {
        {"empty search string", [] {}, "", std::nullopt, nullptr},
        {"JointFile in a missing directory",
         [&] { usePaths(data, work() + "/missing/JOINT.TXT", pointer); }, "needle", 3, kInvalidName},
        {"JointFile is a directory",
         [&] {
             ::mkdir((work() + "/JOINTDIR").c_str(), 0700);
             usePaths(data, work() + "/JOINTDIR", pointer);
         },
         "needle", 5, kAccessDenied},
        {"JointFile is a FIFO",
         [&] {
             ::mkfifo((work() + "/JOINTFIFO").c_str(), 0600);
             usePaths(data, work() + "/JOINTFIFO", pointer);
         },
         "needle", 5, kAccessDenied},
        {"JointFile is the DataFile", [&] { usePaths(data, data, pointer); }, "needle", std::nullopt, nullptr},
        {"PointerFile is the JointFile", [&] { usePaths(data, joint, joint); }, "needle", std::nullopt, nullptr},
        {"no paths at all (settings unreadable at start)", [&] { usePaths("", "", ""); }, "needle", std::nullopt,
         nullptr},
    };
    writeFile(docs() + "/a.txt", "needle\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        usePaths(data, joint, pointer);
        writeFile(data, "previous hit\r\n");
        writeFile(joint, "/old/file,7\r\n");
        writeFile(pointer, "/old/file,7\r\n");
        c.arrange();

        bool completed = false;
        std::optional<int> code;
        std::string text;
        try {
            completed = run(c.searchString) == SearchRunResult::Completed;
        } catch (const EInOutError& error) {
            code = error.code();
            text = message(error);
        } catch (const ProgramError&) {
            // refused before anything was opened
        }
        EXPECT_FALSE(completed);
        EXPECT_EQ(code, c.code);
        if (c.message) {
            EXPECT_EQ(text, c.message);
        }
        EXPECT_EQ(readFile(data), "previous hit\r\n");
        EXPECT_EQ(readFile(joint), "/old/file,7\r\n");
        EXPECT_EQ(readFile(pointer), "/old/file,7\r\n");
        EXPECT_EQ(state.dataFile.state(), State::Closed);
    }
}

// DataFile is opened second: when it fails, JointFile is already open and
// empty, as the run's order has it.  What the path names is not touched.
TEST_F(WorkFileFaults, DataFileThatCannotBeOpenedAfterTheJointFileWasTruncated)
{
    struct Case {
        const char* what;
        std::string dataPath;
        int code;
        const char* message;
    };
    ::mkdir((work() + "/DATADIR").c_str(), 0700);
    writeFile(work() + "/DATADIR/inside", "kept");
    ::mkfifo((work() + "/DATAFIFO").c_str(), 0600);
    const std::vector<Case> cases = {
        {"a directory", work() + "/DATADIR", 5, kAccessDenied},
        {"a FIFO", work() + "/DATAFIFO", 5, kAccessDenied},
        {"in a missing directory", work() + "/missing/DATA.TXT", 3, kInvalidName},
        {"under a file", work() + "/JOINT.TXT/DATA.TXT", 3, kInvalidName},
    };
    writeFile(docs() + "/a.txt", "needle\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        usePaths(c.dataPath, work() + "/JOINT.TXT", work() + "/POINTER.TXT");
        // Large enough that the host takes a while to cut it off.
        writeFile(work() + "/JOINT.TXT", "/old/file,7\r\n" + std::string(8 << 20, 'o'));
        const std::optional<EInOutError> error = runError("needle");
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), c.code);
        EXPECT_EQ(message(*error), c.message);
        EXPECT_EQ(state.jointFile.state(), State::Writing);
        EXPECT_EQ(state.dataFile.state(), State::Closed);
        EXPECT_EQ(readFile(work() + "/JOINT.TXT"), "");
    }
    EXPECT_EQ(readFile(work() + "/DATADIR/inside"), "kept");
}

// The old bytes of a work file are cut off while the run starts.  When that
// fails (as on a failing disk), the run ends with the error of that file,
// which is never written: it keeps its old bytes, nothing new in front of
// them; the other file holds whole buffers of its records, nothing old.
TEST_F(WorkFileFaults, AWorkFileThatCannotBeEmptiedEndsTheRunUnwritten)
{
    // Fails for one file (the two are emptied at once, on threads of their
    // own), empties the other.
    struct Failing final : FileEmptying {
        std::optional<HostFile::FileIdentity> failing;
        void empty(const HostFile& file) override
        {
            if (file.identity() == failing)
                throwInOutError(EIO, "work");
            file.truncate();
        }
    } emptying;
    const ScopedFileEmptying scope(emptying);
    std::string hits;
    std::string joint;
    for (int i = 1; i <= 300; ++i) {
        hits += "line " + std::to_string(i) + " needle\r\n";
        joint += docs() + "/a.txt," + std::to_string(i) + "\r\n";
    }
    writeFile(docs() + "/a.txt", hits);
    const std::string data = work() + "/DATA.TXT";
    const std::string jointPath = work() + "/JOINT.TXT";
    const std::string oldData = "previous hit\r\n" + std::string(1 << 20, 'd');
    const std::string oldJoint = "/old/file,7\r\n" + std::string(1 << 20, 'j');
    const int code = inOutErrorForErrno(EIO, "work").code();
    for (unsigned threads : {1u, 4u})
        for (bool jointFails : {true, false}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, " + (jointFails ? "JointFile" : "DataFile"));
            writeFile(data, oldData);
            writeFile(jointPath, oldJoint);
            emptying.failing = identityOfPath(jointFails ? jointPath : data);
            const std::optional<EInOutError> error = runError("needle", threads);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code(), code);
            const std::string unwritten = readFile(jointFails ? jointPath : data);
            const std::string other = readFile(jointFails ? data : jointPath);
            EXPECT_TRUE(unwritten == (jointFails ? oldJoint : oldData)) << unwritten.substr(0, 40);
            EXPECT_EQ(other.size() % 128, 0u);
            EXPECT_TRUE((jointFails ? hits : joint).starts_with(other)) << other.substr(0, 40);
            state.dataFile.bind("");
            state.jointFile.bind("");
            EXPECT_TRUE(readFile(jointFails ? jointPath : data) == unwritten) << "closing writes nothing either";
        }
}

// Root writes into a read-only directory all the same, so the run goes as
// an ordinary user (in a child process when the suite runs as root).  The
// child's result is the error's code once its message has been checked.
TEST_F(WorkFileFaults, ReadOnlyDirectoryRefusesTheWorkFiles)
{
    ::mkdir((work() + "/ro").c_str(), 0555);
    for (const std::string& path : {dir.path(), docs(), work()})
        ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
    usePaths(work() + "/ro/DATA.TXT", work() + "/ro/JOINT.TXT", work() + "/ro/POINTER.TXT");
    writeFile(docs() + "/a.txt", "needle\r\n");
    constexpr int kWrongMessage = 250, kNoError = 252;
    const int result = test::asOrdinaryUser([&] {
        const std::optional<EInOutError> error = runError("needle");
        if (!error)
            return kNoError;
        return message(*error) == kAccessDenied ? error->code() : kWrongMessage;
    });
    EXPECT_EQ(result, 5);
    EXPECT_FALSE(fileExists(work() + "/ro/JOINT.TXT"));
    EXPECT_FALSE(fileExists(work() + "/ro/DATA.TXT"));
}

// The hand-over writes the PointerFile: on a full disk, on a directory or a
// FIFO, or in a missing directory it ends with the table's message; the
// JointFile channel stays open for reading and no stray file appears.
TEST_F(WorkFileFaults, HandOverToAPointerFileThatCannotBeWritten)
{
    struct Case {
        const char* what;
        std::string pointerPath;
        int code;
        const char* message;
    };
    ::mkdir((work() + "/PTRDIR").c_str(), 0700);
    ::mkfifo((work() + "/PTRFIFO").c_str(), 0600);
    const std::vector<Case> cases = {
        {"on a full disk", "/dev/full", 101, kDiskFull},
        {"a directory", work() + "/PTRDIR", 5, kAccessDenied},
        {"a FIFO", work() + "/PTRFIFO", 5, kAccessDenied},
        {"in a missing directory", work() + "/missing/POINTER.TXT", 3, kInvalidName},
    };
    writeFile(docs() + "/a.txt", "needle\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        usePaths(work() + "/DATA.TXT", work() + "/JOINT.TXT", c.pointerPath);
        ASSERT_EQ(run("needle"), SearchRunResult::Completed);
        try {
            handOver(state, 0);
            ADD_FAILURE() << "the hand-over raised nothing";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.code(), c.code);
            EXPECT_EQ(message(error), c.message);
        }
        EXPECT_EQ(state.jointFile.state(), State::Reading);
        EXPECT_EQ(state.recordBuffer, docs() + "/a.txt,1");
    }
}

} // namespace
} // namespace merivand
