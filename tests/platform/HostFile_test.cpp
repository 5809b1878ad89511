#include "platform/HostFile.h"

#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "support/InOutCode.h"
#include "support/OrdinaryUser.h"
#include "support/SpecialFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace merivand {
namespace {

using test::TempDir;
using test::readFile;
using test::writeFile;

using test::inOutCodeOf;

// The code `action` raises when run by a user without special rights.
int codeAsOrdinaryUser(const std::function<void()>& action)
{
    return test::asOrdinaryUser([&] { return inOutCodeOf(action); });
}

enum class Open { Reading, Writing };

void openIt(Open how, const std::string& path)
{
    HostFile file = how == Open::Reading ? HostFile::openForReading(path) : HostFile::createForWriting(path);
    file.close();
}

TEST(HostFile, OpenFailures)
{
    TempDir dir;
    writeFile(dir.file("plain"), "x");
    ::mkdir(dir.file("sub").c_str(), 0755);
    ::mkfifo(dir.file("fifo").c_str(), 0644);
    const struct {
        const char* name;
        std::string path;
        Open how;
        int expectedCode;
    } cases[] = {
        {"missing file", dir.file("missing"), Open::Reading, 2},
        {"missing directory", dir.file("nodir/x"), Open::Reading, 3},
        {"missing directory, writing", dir.file("nodir/x"), Open::Writing, 3},
        {"a file used as a directory", dir.file("plain/x"), Open::Reading, 3},
        {"a file used as a directory, writing", dir.file("plain/x"), Open::Writing, 3},
        {"directory", dir.file("sub"), Open::Reading, 5},
        {"directory, writing", dir.file("sub"), Open::Writing, 5},
        {"directory with a final slash, writing", dir.file("sub/"), Open::Writing, 5},
        // Neither open may wait for the other end of the FIFO.
        {"FIFO", dir.file("fifo"), Open::Reading, 5},
        {"FIFO, writing", dir.file("fifo"), Open::Writing, 5},
        {"character device", "/dev/null", Open::Reading, 5},
        {"character device, writing", "/dev/null", Open::Writing, 0},
        {"regular file", dir.file("plain"), Open::Reading, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(inOutCodeOf([&] { openIt(c.how, c.path); }), c.expectedCode);
    }
}

TEST(HostFile, SocketIsRefused)
{
    TempDir dir;
    const std::string path = dir.file("sock");
    test::makeSocket(path);
    EXPECT_EQ(inOutCodeOf([&] { openIt(Open::Reading, path); }), 5);
    EXPECT_EQ(inOutCodeOf([&] { openIt(Open::Writing, path); }), 5);
}

TEST(HostFile, ReadOnlyFileCannotBeWritten)
{
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755); // the ordinary user must reach the file
    const std::string path = dir.file("readonly");
    writeFile(path, "keep");
    ::chmod(path.c_str(), 0444);
    EXPECT_EQ(codeAsOrdinaryUser([&] { openIt(Open::Writing, path); }), 5);
    EXPECT_EQ(codeAsOrdinaryUser([&] { openIt(Open::Reading, path); }), 0);
    EXPECT_EQ(readFile(path), "keep");

    const std::string secret = dir.file("unreadable");
    writeFile(secret, "secret");
    ::chmod(secret.c_str(), 0000);
    EXPECT_EQ(codeAsOrdinaryUser([&] { openIt(Open::Reading, secret); }), 5);
}

TEST(HostFile, FileInUnwritableDirectoryCannotBeCreated)
{
    TempDir dir;
    ::chmod(dir.path().c_str(), 0555);
    EXPECT_EQ(codeAsOrdinaryUser([&] { openIt(Open::Writing, dir.file("new")); }), 5);
}

TEST(HostFile, FullDisk)
{
    HostFile file = HostFile::createForWriting("/dev/full");
    try {
        file.write("abc", 3);
        FAIL() << "no error";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.code(), 101);
        EXPECT_EQ(error.message(), programText("ディスクがいっぱいです"));
    }
    EXPECT_NO_THROW(file.close());
}

TEST(HostFile, CreateTruncatesAndWrites)
{
    TempDir dir;
    const std::string path = dir.file("out");
    writeFile(path, "a long old content");
    HostFile file = HostFile::createForWriting(path);
    EXPECT_EQ(readFile(path), "");
    file.write("new", 3);
    file.close();
    EXPECT_EQ(readFile(path), "new");
    EXPECT_FALSE(file.isOpen());
}

// The file cut is the one held open, whatever its path names by then: a
// file put in its place meanwhile keeps its bytes.
TEST(HostFile, TruncateCutsTheFileHeldOpenNotTheOneAtItsPath)
{
    TempDir dir;
    const std::string path = dir.file("out");
    writeFile(path, "old content of the work file");
    HostFile file = HostFile::createKeepingBytes(path);
    ASSERT_EQ(::rename(path.c_str(), dir.file("moved").c_str()), 0);
    writeFile(path, "another file");
    file.truncate();
    file.write("new", 3);
    file.close();
    EXPECT_EQ(readFile(dir.file("moved")), "new");
    EXPECT_EQ(readFile(path), "another file");
}

// Two pieces written as one write: the file holds what two writes in turn
// leave, also where its size limit stops them (SIGXFSZ ignored, as the
// program has it), in the first piece, at its end or in the second.
TEST(HostFile, TwoPiecesAreWrittenAsTheyWouldBeInTurn)
{
    struct Case {
        const char* name;
        std::string first;
        std::string second;
        rlim_t limit;
    };
    const std::string block(5000, 'a');
    const Case cases[] = {
        {"both whole", "pending ", block, 1 << 20},
        {"no first piece", "", block, 1 << 20},
        {"no second piece", block, "", 1 << 20},
        {"stopped in the first", block, "second", 1000},
        {"stopped at the end of the first", block, "second", 5000},
        {"stopped in the second", "first ", block, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("out");
        const pid_t child = ::fork();
        if (child == 0) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit fileSize{c.limit, c.limit};
            ::setrlimit(RLIMIT_FSIZE, &fileSize);
            HostFile file = HostFile::createForWriting(path);
            const int code = inOutCodeOf([&] { file.write(c.first, c.second); });
            file.close();
            ::_exit(code);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        const std::string whole = c.first + c.second;
        EXPECT_EQ(WEXITSTATUS(status), whole.size() > c.limit ? 101 : 0);
        EXPECT_EQ(readFile(path), whole.substr(0, c.limit));
    }
}

// What the program writes holds lines of the searched files: a file it
// creates is the user's alone whatever the umask, and an existing one it
// writes is made so.
TEST(HostFile, AWrittenFileIsTheUsersAloneWhateverTheUmask)
{
    struct Case {
        mode_t umask;
        int existingMode; // -1: no file yet
    };
    const Case cases[] = {{0, -1}, {022, -1}, {027, -1}, {0277, -1}, {022, 0644}, {022, 0666}, {0, 0400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.umask) + " " + std::to_string(c.existingMode));
        TempDir dir;
        if (c.existingMode >= 0) {
            writeFile(dir.file("f"), "old");
            ASSERT_EQ(::chmod(dir.file("f").c_str(), static_cast<mode_t>(c.existingMode)), 0);
        }
        // Root writes a file without the write bit all the same; an
        // ordinary user is refused it, and it keeps its bytes and mode.
        const bool writable = c.existingMode < 0 || (c.existingMode & 0200) != 0 || ::geteuid() == 0;
        const mode_t previous = ::umask(c.umask);
        std::optional<HostFile> file;
        const int code = inOutCodeOf([&] { file.emplace(HostFile::createForWriting(dir.file("f"))); });
        ::umask(previous);
        ASSERT_EQ(code, writable ? 0 : io::kAccessDenied);
        if (file) {
            file->write("new", 3);
            file->close();
        }
        struct stat st {};
        ASSERT_EQ(::stat(dir.file("f").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, writable ? 0600u : static_cast<unsigned>(c.existingMode));
        EXPECT_EQ(readFile(dir.file("f")), writable ? "new" : "old");
    }
}

// A link in the place of a file to write is refused with "access denied",
// whatever it points to, and what it points to keeps its bytes and mode.
TEST(HostFile, ALinkInThePlaceOfAFileToWriteIsRefused)
{
    TempDir dir;
    writeFile(dir.file("target"), "precious");
    ASSERT_EQ(::chmod(dir.file("target").c_str(), 0644), 0);
    const struct {
        const char* name;
        std::string target;
    } cases[] = {
        {"to a file", dir.file("target")},
        {"to a missing file", dir.file("missing")},
        {"to a device", "/dev/null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string link = dir.file(std::string("link ") + c.name);
        ASSERT_EQ(::symlink(c.target.c_str(), link.c_str()), 0);
        EXPECT_EQ(test::inOutCodeOf([&] { HostFile::createForWriting(link); }), io::kAccessDenied);
    }
    EXPECT_EQ(readFile(dir.file("target")), "precious");
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("target").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_FALSE(test::fileExists(dir.file("missing")));
}

// Another open of a file being written (as by another copy of the
// program) is refused with the message that another search writes it,
// and the file keeps every byte; once the writer closes it, it is free.
TEST(HostFile, AFileAnotherProgramWritesIsRefusedUntouched)
{
    TempDir dir;
    writeFile(dir.file("f"), "being written");
    const int other = ::open(dir.file("f").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    try {
        HostFile::createForWriting(dir.file("f"));
        ADD_FAILURE() << "not refused";
    } catch (const EFileInUse& error) {
        EXPECT_EQ(error.code(), io::kAccessDenied);
        EXPECT_NE(toDisplayUtf8(error.message()).find("ほかの検索が作業ファイル " + dir.file("f")), std::string::npos);
    }
    EXPECT_EQ(readFile(dir.file("f")), "being written");
    ::close(other);
    HostFile::createForWriting(dir.file("f")).close();
    EXPECT_EQ(readFile(dir.file("f")), "");
}

TEST(HostFile, ReadsInBlocksToTheEnd)
{
    TempDir dir;
    const std::string content = std::string(5000, 'a') + "end";
    writeFile(dir.file("f"), content);
    HostFile file = HostFile::openForReading(dir.file("f"));
    std::string read;
    char block[1024];
    for (std::size_t got; (got = file.read(block, sizeof block)) > 0;)
        read.append(block, got);
    EXPECT_EQ(read, content);
    EXPECT_EQ(file.read(block, sizeof block), 0u);
}

TEST(HostFile, SecondWriterOfOneFileIsRefused)
{
    TempDir dir;
    const std::string path = dir.file("same");
    HostFile first = HostFile::createForWriting(path);
    first.write("first", 5);
    EXPECT_EQ(inOutCodeOf([&] { HostFile::createForWriting(path); }), 5);
    // The same file under another name is the same file.
    EXPECT_EQ(inOutCodeOf([&] { HostFile::createForWriting(dir.path() + "/./same"); }), 5);
    EXPECT_EQ(readFile(path), "first") << "the refused open left the file alone";
    EXPECT_EQ(inOutCodeOf([&] { HostFile::openForReading(path); }), 0) << "readers are welcome";

    HostFile moved = std::move(first);
    EXPECT_EQ(inOutCodeOf([&] { HostFile::createForWriting(path); }), 5) << "a moved file is still the writer";
    moved.close();
    EXPECT_EQ(inOutCodeOf([&] { HostFile::createForWriting(path); }), 0);
    {
        HostFile dropped = HostFile::createForWriting(path);
    }
    EXPECT_EQ(inOutCodeOf([&] { HostFile::createForWriting(path); }), 0) << "destruction ends the writer too";
    EXPECT_EQ(inOutCodeOf([&] { openIt(Open::Writing, "/dev/null"); }), 0);
}

TEST(HostFile, DevicesMayHaveManyWriters)
{
    HostFile first = HostFile::createForWriting("/dev/null");
    EXPECT_EQ(inOutCodeOf([&] { HostFile::createForWriting("/dev/null"); }), 0);
}

TEST(HostFile, NameWithoutHostFormIsAnInvalidName)
{
    setActiveCodePage(CodePage::ShiftJis);
    TempDir dir;
    // A lead byte with no second byte does not decode.
    EXPECT_EQ(inOutCodeOf([&] { HostFile::createForWriting(dir.file("bad\x81")); }), 3);
    EXPECT_EQ(inOutCodeOf([&] { HostFile::openForReading(dir.file("bad\x81")); }), 3);
}

TEST(HostFile, ShiftJisNameBecomesTheHostName)
{
    setActiveCodePage(CodePage::ShiftJis);
    TempDir dir;
    HostFile file = HostFile::createForWriting(dir.file("\x83\x65\x83\x4C\x83\x58\x83\x67.txt")); // テキスト
    file.write("x", 1);
    file.close();
    EXPECT_EQ(readFile(dir.file("テキスト.txt")), "x");
}

TEST(HostFile, OperationsOnAClosedFile)
{
    HostFile file;
    char byte;
    EXPECT_EQ(inOutCodeOf([&] { file.read(&byte, 1); }), 103);
    EXPECT_EQ(inOutCodeOf([&] { file.write("x", 1); }), 103);
    EXPECT_EQ(inOutCodeOf([&] { file.close(); }), 103);
}

} // namespace
} // namespace merivand
