#include "workfiles/TextChannel.h"

#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "support/InOutCode.h"
#include "support/TempDir.h"
#include "workfiles/FileEmptying.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace merivand {
namespace {

using test::TempDir;
using test::readFile;
using test::writeFile;
using Lines = std::vector<std::string>;
using namespace std::string_literals;

constexpr std::size_t kBlock = 64 * 1024; // the channel's read block

// Reads `channel` with the program's one reading loop: while not at end,
// read line.  Gives up (and fails) rather than loop for ever.
Lines readAll(TextChannel& channel)
{
    Lines result;
    while (!channel.atEnd()) {
        result.push_back(channel.readLine().bytes());
        if (result.size() > 100000) {
            ADD_FAILURE() << "reading does not come to an end";
            break;
        }
    }
    return result;
}

// The lines a file holding `bytes` reads as.
Lines lines(const std::string& bytes)
{
    TempDir dir;
    writeFile(dir.file("in.txt"), bytes);
    TextChannel channel;
    channel.bind(dir.file("in.txt"));
    channel.openForReading();
    Lines result = readAll(channel);
    channel.close();
    return result;
}

off_t sizeOf(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return -1;
    return st.st_size;
}

using test::inOutCodeOf;

TEST(TextChannel, ReadingRules)
{
    const std::string long300(300, 'L');
    const std::string cut255(255, 'L');
    const struct {
        const char* name;
        std::string bytes;
        Lines expected;
    } cases[] = {
        {"empty file", "", {}},
        {"one line without line end", "x", {"x"}},
        {"CR LF ends a line, no empty last line", "a\r\n", {"a"}},
        {"CR alone ends a line", "a\rb", {"a", "b"}},
        {"CR at the very end", "a\r", {"a"}},
        {"LF alone is an ordinary byte", "a\nb\n", {"a\nb\n"}},
        {"LF in front of a CR is kept", "a\n\r\nb", {"a\n", "b"}},
        {"CR CR LF encloses an empty line", "a\r\r\nb", {"a", "", "b"}},
        {"LF CR is not a line end pair", "a\n\rb", {"a\n", "b"}},
        {"only a line end", "\r\n", {""}},
        {"two line ends", "\r\n\r\n", {"", ""}},
        {"CR LF LF keeps the second LF", "a\r\n\nb", {"a", "\nb"}},
        {"0x1A after a line end", "a\r\n\x1A" "b\r\n", {"a"}},
        {"0x1A mid-line", "ab\x1A" "c", {"ab"}},
        {"0x1A at the start", "\x1A" "abc\r\n", {}},
        {"0x1A right after CR", "a\r\x1A\n", {"a"}},
        {"0x1A between CR and LF is no LF", "a\r\x1A", {"a"}},
        {"300-byte line then x", long300 + "\r\nx", {cut255, "x"}},
        {"the cut skips up to the line end", long300 + "\rx\r\n", {cut255, "x"}},
        {"0x1A in the skipped part ends the file", long300 + "\x1A" "x\r\n", {cut255}},
        {"exactly 255 bytes", std::string(255, 'a') + "\r\nb", {std::string(255, 'a'), "b"}},
        {"256 bytes", std::string(256, 'a') + "\r\nb", {std::string(255, 'a'), "b"}},
        {"NUL and high bytes are ordinary", "\0\x81\x5C\xFF"s + "\r\n", {"\0\x81\x5C\xFF"s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lines(c.bytes), c.expected);
    }
}

// A hit location is read whole: every byte of the line, by the same line
// ends (CR, CR LF, 0x1A; an LF alone is a byte of the line), across read
// blocks too.
TEST(TextChannel, AWholeLineKeepsEveryByte)
{
    const std::string path300 = "/" + std::string(299, 'p');
    const std::string pastBlock(kBlock + 10, 'q');
    const struct {
        const char* name;
        std::string bytes;
        Lines expected;
    } cases[] = {
        {"short", "/d/a.txt,3\r\n/d/b.txt,1\r\n", {"/d/a.txt,3", "/d/b.txt,1"}},
        {"past 255 bytes", path300 + ",12\r\nx\r\n", {path300 + ",12", "x"}},
        {"past a read block", pastBlock + ",1\r\nx", {pastBlock + ",1", "x"}},
        {"LF alone", "a\nb\rc", {"a\nb", "c"}},
        {"0x1A ends the file", path300 + "\x1A" + "after", {path300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFile(dir.file("in.txt"), c.bytes);
        TextChannel channel;
        channel.bind(dir.file("in.txt"));
        channel.openForReading();
        Lines read;
        while (!channel.atEnd() && read.size() <= c.expected.size())
            read.push_back(channel.readWholeLine());
        channel.close();
        EXPECT_EQ(read, c.expected);
    }
}

TEST(TextChannel, ReadingAcrossReadBlocks)
{
    const std::string fill(kBlock - 1, 'a');
    const std::string cut(255, 'a');
    const struct {
        const char* name;
        std::string bytes;
        Lines expected;
    } cases[] = {
        {"CR ends a block, LF starts the next", fill + "\r\nb", {cut, "b"}},
        {"CR ends a block, next block starts with a byte", fill + "\rb", {cut, "b"}},
        {"0x1A starts the next block", fill + "\r\x1A" "b", {cut}},
        {"0x1A as the first byte of a block", fill + "a\x1A" "b", {cut}},
        {"short lines over the boundary", std::string(kBlock - 2, '\r') + "x\r\ny",
         [] {
             Lines expected(kBlock - 2, "");
             expected.push_back("x");
             expected.push_back("y");
             return expected;
         }()},
        {"a line that spans three blocks", std::string(3 * kBlock, 'z') + "\r\nend", {std::string(255, 'z'), "end"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lines(c.bytes), c.expected);
    }
}

TEST(TextChannel, AtEndDoesNotConsume)
{
    TempDir dir;
    writeFile(dir.file("f"), "a\r\nb");
    TextChannel channel;
    channel.bind(dir.file("f"));
    channel.openForReading();
    EXPECT_FALSE(channel.atEnd());
    EXPECT_FALSE(channel.atEnd());
    EXPECT_EQ(channel.readLine().bytes(), "a");
    EXPECT_EQ(channel.readLine().bytes(), "b");
    EXPECT_TRUE(channel.atEnd());
    // Reading on at the end gives empty lines and no error.
    EXPECT_EQ(channel.readLine().bytes(), "");
    EXPECT_TRUE(channel.atEnd());
}

TEST(TextChannel, WriteLineAddsCrLfAndNothingAtTheEnd)
{
    const struct {
        Lines written;
        std::string expected;
    } cases[] = {
        {{"abc"}, "abc\r\n"},
        {{""}, "\r\n"},
        {{"a", "", "b"}, "a\r\n\r\nb\r\n"},
        {{"x\ny"}, "x\ny\r\n"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        TempDir dir;
        TextChannel channel;
        channel.bind(dir.file("out"));
        channel.openForWriting();
        for (const std::string& line : c.written)
            channel.writeLine(line);
        channel.close();
        EXPECT_EQ(readFile(dir.file("out")), c.expected);
    }
}

// The 128-byte buffer reaches the disk when full, at flush and at close, and
// not before.
TEST(TextChannel, OutputReachesTheDiskInBufferfuls)
{
    TempDir dir;
    const std::string path = dir.file("out");
    writeFile(path, "old content");
    TextChannel channel;
    channel.bind(path);
    channel.openForWriting();
    EXPECT_EQ(sizeOf(path), 0) << "opening for writing empties the file";

    channel.writeLine("abc");
    EXPECT_EQ(sizeOf(path), 0) << "a short line waits in the buffer";

    channel.writeLine(std::string(120, 'x')); // 5 + 122 = 127 bytes
    EXPECT_EQ(sizeOf(path), 0);

    channel.writeLine("y"); // 130 bytes: the first 128 go out
    EXPECT_EQ(sizeOf(path), 128);

    channel.flush();
    EXPECT_EQ(sizeOf(path), 130);
    channel.flush();
    EXPECT_EQ(sizeOf(path), 130);

    channel.writeLine(std::string(126, 'z')); // exactly one buffer: out at once
    EXPECT_EQ(sizeOf(path), 258);

    channel.writeLine(std::string(300, 'w')); // 302 bytes: two buffers out, 46 wait
    EXPECT_EQ(sizeOf(path), 514);

    channel.close();
    EXPECT_EQ(sizeOf(path), 560);
    EXPECT_EQ(readFile(path), "abc\r\n" + std::string(120, 'x') + "\r\ny\r\n" + std::string(126, 'z') + "\r\n" +
                                  std::string(300, 'w') + "\r\n");
}

// Written in large blocks, a channel's file holds after flush and close the
// same bytes as with the 128-byte buffer, and whenever its whole buffers are
// written out, exactly what the 128-byte buffer would have written by then.
TEST(TextChannel, LargeBlocksHoldWhatTheBufferHoldsAtEveryMomentItCanBeSeen)
{
    TempDir dir;
    std::mt19937 random(1128);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TextChannel buffered;
        TextChannel large;
        buffered.bind(dir.file("buffered"));
        large.bind(dir.file("large"));
        buffered.openForWriting();
        large.openForWriting(TextChannel::Blocks::Large);
        // Enough lines for several large blocks in some rounds.
        const std::size_t lines = pick(3) == 0 ? 1000 + pick(2000) : pick(60);
        for (std::size_t i = 0; i < lines; ++i) {
            const std::string line(pick(4) == 0 ? pick(300) : pick(40), static_cast<char>('a' + pick(26)));
            buffered.writeLine(line);
            large.writeLine(line);
            // Only whole buffers go out (counted from the last flush, as
            // the buffer counts them).
            const off_t behind = sizeOf(dir.file("buffered")) - sizeOf(dir.file("large"));
            ASSERT_GE(behind, 0);
            ASSERT_EQ(behind % off_t(TextChannel::kWriteBufferSize), 0);
            if (pick(400) == 0) {
                large.writeWholeBuffers();
                ASSERT_EQ(readFile(dir.file("large")), readFile(dir.file("buffered")));
            }
            if (pick(1000) == 0) {
                buffered.flush();
                large.flush();
                ASSERT_EQ(readFile(dir.file("large")), readFile(dir.file("buffered")));
            }
        }
        large.writeWholeBuffers();
        EXPECT_EQ(readFile(dir.file("large")), readFile(dir.file("buffered")));
        buffered.close();
        large.close();
        EXPECT_EQ(readFile(dir.file("large")), readFile(dir.file("buffered")));
    }
}

// In between, the output goes out in large blocks only.
TEST(TextChannel, LargeBlocksGoOutWhenFull)
{
    TempDir dir;
    const std::string path = dir.file("out");
    TextChannel channel;
    channel.bind(path);
    channel.openForWriting(TextChannel::Blocks::Large);
    const std::string line(126, 'x'); // 128 bytes with its line end
    for (std::size_t i = 0; i + 1 < TextChannel::kLargeBlockSize / 128; ++i)
        channel.writeLine(line);
    channel.writeLine("y");
    EXPECT_EQ(sizeOf(path), 0) << "one byte short of a large block waits";
    channel.writeLine(line); // fills the block: it goes out, 3 bytes wait
    EXPECT_EQ(sizeOf(path), off_t(TextChannel::kLargeBlockSize));
    channel.writeLine(line);
    channel.writeWholeBuffers();
    EXPECT_EQ(sizeOf(path), off_t(TextChannel::kLargeBlockSize + 128));
    channel.writeWholeBuffers();
    EXPECT_EQ(sizeOf(path), off_t(TextChannel::kLargeBlockSize + 128)) << "the part of a buffer waits";
    channel.close();
    EXPECT_EQ(sizeOf(path), off_t(TextChannel::kLargeBlockSize + 131));

    // Reopened in the 128-byte mode, the channel writes 128 bytes at a time again.
    channel.openForWriting();
    channel.writeLine(line);
    EXPECT_EQ(sizeOf(path), 128);
    channel.close();
}

// A large block that does not fit is reported at the write that fills it,
// at writing out the whole buffers, and at close, once each.
TEST(TextChannel, LargeBlocksOnAFullDisk)
{
    TextChannel channel;
    channel.bind("/dev/full");
    channel.openForWriting(TextChannel::Blocks::Large);
    channel.writeLine(std::string(200, 'x'));
    EXPECT_EQ(inOutCodeOf([&] { channel.writeWholeBuffers(); }), 101);
    EXPECT_EQ(inOutCodeOf([&] { channel.writeWholeBuffers(); }), 0) << "the buffer went out, the rest waits";
    EXPECT_EQ(inOutCodeOf([&] { channel.writeLine(std::string(TextChannel::kLargeBlockSize, 'y')); }), 101);
    channel.writeLine("tail");
    EXPECT_EQ(inOutCodeOf([&] { channel.close(); }), 101) << "what is left goes out at close";
    EXPECT_EQ(channel.state(), TextChannel::State::Closed);
}

TEST(TextChannel, FlushOfAReadingChannelDoesNothing)
{
    TempDir dir;
    writeFile(dir.file("f"), "a\r\nb\r\n");
    TextChannel channel;
    channel.bind(dir.file("f"));
    channel.openForReading();
    EXPECT_EQ(channel.readLine().bytes(), "a");
    channel.flush();
    EXPECT_EQ(channel.readLine().bytes(), "b");
    EXPECT_EQ(readFile(dir.file("f")), "a\r\nb\r\n");
}

TEST(TextChannel, MisuseIsAnError)
{
    enum class Start { Closed, Reading, Writing };
    const struct {
        const char* name;
        Start start;
        std::function<void(TextChannel&)> action;
        int expectedCode; // 0: no error
    } cases[] = {
        {"at end, closed", Start::Closed, [](TextChannel& c) { c.atEnd(); }, 103},
        {"read line, closed", Start::Closed, [](TextChannel& c) { c.readLine(); }, 103},
        {"write line, closed", Start::Closed, [](TextChannel& c) { c.writeLine("x"); }, 103},
        {"flush, closed", Start::Closed, [](TextChannel& c) { c.flush(); }, 103},
        {"close, closed", Start::Closed, [](TextChannel& c) { c.close(); }, 103},
        {"bind, closed", Start::Closed, [](TextChannel& c) { c.bind("other"); }, 0},
        {"at end, writing", Start::Writing, [](TextChannel& c) { c.atEnd(); }, 104},
        {"read line, writing", Start::Writing, [](TextChannel& c) { c.readLine(); }, 104},
        {"flush, writing", Start::Writing, [](TextChannel& c) { c.flush(); }, 0},
        {"close, writing", Start::Writing, [](TextChannel& c) { c.close(); }, 0},
        {"write line, reading", Start::Reading, [](TextChannel& c) { c.writeLine("x"); }, 105},
        {"flush, reading", Start::Reading, [](TextChannel& c) { c.flush(); }, 0},
        {"close, reading", Start::Reading, [](TextChannel& c) { c.close(); }, 0},
        {"close twice", Start::Reading, [](TextChannel& c) { c.close(); c.close(); }, 103},
        {"read after close", Start::Reading, [](TextChannel& c) { c.close(); c.readLine(); }, 103},
        {"write after close", Start::Writing, [](TextChannel& c) { c.close(); c.writeLine("x"); }, 103},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        writeFile(dir.file("f"), "line\r\n");
        TextChannel channel;
        channel.bind(dir.file("f"));
        if (c.start == Start::Reading)
            channel.openForReading();
        if (c.start == Start::Writing)
            channel.openForWriting();
        EXPECT_EQ(inOutCodeOf([&] { c.action(channel); }), c.expectedCode);
    }
}

TEST(TextChannel, MisuseMessagesAreTheGeneralOne)
{
    TextChannel channel;
    try {
        channel.readLine();
        FAIL() << "no error";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.message(), programText("I/O エラー (103)"));
    }
}

TEST(TextChannel, OpenFailures)
{
    TempDir dir;
    writeFile(dir.file("plain"), "x");
    ::mkdir(dir.file("sub").c_str(), 0755);
    const struct {
        const char* name;
        std::string path;
        bool forWriting;
        int expectedCode;
        const char* expectedMessage;
    } cases[] = {
        {"missing file", dir.file("missing.txt"), false, 2, "ファイルが見つかりません"},
        {"missing directory", dir.file("nodir/x.txt"), false, 3, "不正なファイル名です"},
        {"missing directory, writing", dir.file("nodir/x.txt"), true, 3, "不正なファイル名です"},
        {"directory in place of a file", dir.file("sub"), false, 5, "ファイルへのアクセスが拒否されました"},
        {"directory in place of a file, writing", dir.file("sub"), true, 5, "ファイルへのアクセスが拒否されました"},
        {"a file used as a directory", dir.file("plain/x"), true, 3, "不正なファイル名です"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextChannel channel;
        channel.bind(c.path);
        try {
            if (c.forWriting)
                channel.openForWriting();
            else
                channel.openForReading();
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.code(), c.expectedCode);
            EXPECT_EQ(error.message(), programText(c.expectedMessage));
        }
        EXPECT_EQ(channel.state(), TextChannel::State::Closed);
        EXPECT_EQ(inOutCodeOf([&] { channel.readLine(); }), 103) << "a failed open leaves the channel closed";
    }
}

TEST(TextChannel, FullDiskIsReportedAtTheBufferThatDoesNotFit)
{
    TextChannel channel;
    channel.bind("/dev/full");
    channel.openForWriting();
    channel.writeLine("short"); // waits in the buffer
    try {
        channel.flush();
        FAIL() << "no error";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.code(), 101);
        EXPECT_EQ(error.message(), programText("ディスクがいっぱいです"));
    }
    EXPECT_EQ(channel.state(), TextChannel::State::Writing);
    EXPECT_EQ(inOutCodeOf([&] { channel.writeLine(std::string(200, 'x')); }), 101) << "a full buffer goes out at once";
    channel.writeLine("tail");
    EXPECT_EQ(inOutCodeOf([&] { channel.close(); }), 101) << "what is left goes out at close";
    EXPECT_EQ(channel.state(), TextChannel::State::Closed) << "closed even though the last write failed";
    EXPECT_EQ(inOutCodeOf([&] { channel.close(); }), 103);
}

TEST(TextChannel, BindClosesAnOpenChannelAndNeverFails)
{
    TempDir dir;
    TextChannel channel;
    channel.bind(dir.file("a"));
    channel.openForWriting();
    channel.writeLine("kept");
    channel.bind(dir.file("b"));
    EXPECT_EQ(channel.state(), TextChannel::State::Closed);
    EXPECT_EQ(channel.path(), dir.file("b"));
    EXPECT_EQ(readFile(dir.file("a")), "kept\r\n") << "the buffer was written out";
    EXPECT_FALSE(test::fileExists(dir.file("b"))) << "bind touches nothing on disk";

    channel.bind("/dev/full");
    channel.openForWriting();
    channel.writeLine("lost");
    EXPECT_NO_THROW(channel.bind(dir.file("c")));
    EXPECT_EQ(channel.state(), TextChannel::State::Closed);
}

TEST(TextChannel, AChannelLeftOpenWritesItsLinesWhenItGoes)
{
    TempDir dir;
    {
        TextChannel channel;
        channel.bind(dir.file("f"));
        channel.openForWriting();
        channel.writeLine("pending");
    }
    EXPECT_EQ(readFile(dir.file("f")), "pending\r\n");
    {
        TextChannel channel;
        channel.bind("/dev/full");
        channel.openForWriting();
        channel.writeLine("lost"); // the failure at the end is dropped
    }
}

TEST(TextChannel, OpeningAnOpenChannelClosesItFirst)
{
    TempDir dir;
    TextChannel channel;
    channel.bind(dir.file("f"));
    channel.openForWriting();
    channel.writeLine("first");
    channel.openForReading(); // writes "first" out, then reads it
    EXPECT_EQ(readAll(channel), (Lines{"first"}));

    channel.openForWriting(); // closes the reading side, then empties the file
    EXPECT_EQ(sizeOf(dir.file("f")), 0);
    channel.writeLine("second");
    channel.openForWriting(); // the pending line reaches the file, which is then emptied
    channel.writeLine("third");
    channel.close();
    EXPECT_EQ(readFile(dir.file("f")), "third\r\n");
}

TEST(TextChannel, FailedReopenLeavesTheChannelClosed)
{
    TempDir dir;
    TextChannel channel;
    channel.bind(dir.file("f"));
    channel.openForWriting();
    channel.writeLine("written");
    ::unlink(dir.file("f").c_str());
    channel.openForWriting(); // recreates the file
    channel.writeLine("again");
    channel.close();
    channel.bind(dir.file("missing"));
    EXPECT_EQ(inOutCodeOf([&] { channel.openForReading(); }), 2);
    EXPECT_EQ(channel.state(), TextChannel::State::Closed);
    EXPECT_EQ(readFile(dir.file("f")), "again\r\n");
}

// Equal work-file paths (as without a settings file) would have two channels
// writing one file through separate handles and overwriting each other's
// blocks.  The second writer is refused, and the first one's file is kept.
TEST(TextChannel, OneWriterPerFile)
{
    TempDir dir;
    TextChannel joint;
    TextChannel data;
    joint.bind(dir.file("ErrorError"));
    data.bind(dir.file("ErrorError"));
    joint.openForWriting();
    joint.writeLine(std::string(200, 'j'));
    EXPECT_EQ(inOutCodeOf([&] { data.openForWriting(); }), 5);
    EXPECT_EQ(data.state(), TextChannel::State::Closed);
    EXPECT_EQ(sizeOf(dir.file("ErrorError")), 128) << "the refused open did not empty the file";
    joint.close();
    EXPECT_EQ(inOutCodeOf([&] { data.openForWriting(); }), 0) << "free again once the first writer closed";
    data.close();

    // Reading a file while it is written stays allowed.
    joint.openForWriting();
    joint.writeLine("x");
    joint.flush();
    data.openForReading();
    EXPECT_EQ(readAll(data), (Lines{"x"}));
}

// Emptied on a thread of its own, a file never shows new bytes in front of
// old ones: it holds a beginning of its old bytes (as it is cut off) or of
// the new ones, and once
// flushed, closed or left with its whole buffers written, nothing old.  It
// is emptied in place (the same file, 0600), however the channel ends.
TEST(TextChannel, AFileEmptiedMeanwhileNeverHoldsOldBytesAfterNewOnes)
{
    struct Case {
        const char* what;
        std::size_t lines; // of 126 bytes and CR LF, 128 bytes each
        std::function<void(TextChannel&)> end;
        std::size_t bytesLeft;
    };
    const std::size_t block = TextChannel::kLargeBlockSize;
    const std::vector<Case> cases = {
        {"nothing written, closed", 0, [](TextChannel& c) { c.close(); }, 0},
        {"nothing written, whole buffers written", 0, [](TextChannel& c) { c.writeWholeBuffers(); }, 0},
        {"nothing written, flushed", 0, [](TextChannel& c) { c.flush(); }, 0},
        {"a line, whole buffers written", 1, [](TextChannel& c) { c.writeWholeBuffers(); }, 128},
        {"a line, closed", 1, [](TextChannel& c) { c.close(); }, 128},
        {"three large blocks, flushed", 3 * block / 128, [](TextChannel& c) { c.flush(); }, 3 * block},
    };
    TempDir dir;
    const std::string path = dir.file("out");
    const std::string line(126, 'n');
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string old(8 << 20, 'o'); // takes the host a while to cut off
        writeFile(path, old);
        ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
        TextChannel channel;
        channel.bind(path);
        channel.openForWriting(TextChannel::Blocks::Large, TextChannel::Emptying::Meanwhile);
        std::string written;
        for (std::size_t i = 0; i < c.lines; ++i) {
            channel.writeLine(line);
            written += line + "\r\n";
            if (i % 256 == 0) {
                const std::string now = readFile(path);
                ASSERT_TRUE(old.starts_with(now) || written.starts_with(now)) << now.size() << " bytes";
            }
        }
        c.end(channel);
        const std::string after = readFile(path);
        EXPECT_EQ(after.size(), c.bytesLeft);
        EXPECT_EQ(after, written.substr(0, c.bytesLeft));
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_ino, before.st_ino);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        channel.bind(path);
    }
}

// An emptying that fails (as on a failing disk) is raised at every write,
// writeWholeBuffers, flush and close after it, and the file is never
// written: it keeps its old bytes, with nothing new in front of them.
TEST(TextChannel, AFailedEmptyingIsRaisedAtEveryWriteAndNothingIsWritten)
{
    struct Failing final : FileEmptying {
        void empty(const HostFile&) override { throwInOutError(EIO, "out"); }
    } failing;
    const ScopedFileEmptying scope(failing);
    const int code = inOutErrorForErrno(EIO, "out").code();
    TempDir dir;
    const std::string path = dir.file("out");
    const std::string old(1000, 'o');
    writeFile(path, old);
    TextChannel channel;
    channel.bind(path);
    channel.openForWriting(TextChannel::Blocks::Large, TextChannel::Emptying::Meanwhile);
    EXPECT_EQ(inOutCodeOf([&] { channel.writeWholeBuffers(); }), code);
    channel.writeLine("short"); // waits in the buffer
    EXPECT_EQ(inOutCodeOf([&] { channel.flush(); }), code);
    EXPECT_EQ(inOutCodeOf([&] { channel.writeLine(std::string(TextChannel::kLargeBlockSize, 'n')); }), code);
    EXPECT_EQ(inOutCodeOf([&] { channel.writeWholeBuffers(); }), code);
    EXPECT_EQ(inOutCodeOf([&] { channel.close(); }), code);
    EXPECT_EQ(channel.state(), TextChannel::State::Closed);
    EXPECT_EQ(readFile(path), old);

    // Reopened the usual way, the channel empties and writes the file again.
    channel.openForWriting(TextChannel::Blocks::Large);
    channel.writeLine("new");
    channel.close();
    EXPECT_EQ(readFile(path), "new\r\n");
}

// Refused, a file that would have been emptied meanwhile keeps every byte:
// a second writer, a link in its place.
TEST(TextChannel, ARefusedFileEmptiedMeanwhileKeepsItsBytes)
{
    TempDir dir;
    const std::string path = dir.file("out");
    const std::string old(1 << 20, 'o');
    writeFile(path, old);
    TextChannel first;
    first.bind(path);
    first.openForWriting(TextChannel::Blocks::Large, TextChannel::Emptying::Meanwhile);
    first.writeLine("new");
    TextChannel second;
    second.bind(path);
    EXPECT_EQ(inOutCodeOf([&] { second.openForWriting(TextChannel::Blocks::Large, TextChannel::Emptying::Meanwhile); }), 5);
    EXPECT_EQ(second.state(), TextChannel::State::Closed);
    first.close();
    EXPECT_EQ(readFile(path), "new\r\n");

    writeFile(dir.file("target"), old);
    ASSERT_EQ(::symlink(dir.file("target").c_str(), dir.file("link").c_str()), 0);
    second.bind(dir.file("link"));
    EXPECT_EQ(inOutCodeOf([&] { second.openForWriting(TextChannel::Blocks::Large, TextChannel::Emptying::Meanwhile); }), 5);
    EXPECT_EQ(readFile(dir.file("target")), old);
}

// A file that grows while it is read (a search run scanning the very work
// file it writes) is read up to the length it had when it was opened, so the
// reading loop comes to an end.
TEST(TextChannel, AFileThatGrowsWhileReadIsReadToItsLengthAtOpening)
{
    TempDir dir;
    const std::string path = dir.file("data");
    std::string content;
    for (int i = 0; i < 40; ++i)
        content += "hit line\r\n";
    writeFile(path, content);

    TextChannel reader;
    reader.bind(path);
    reader.openForReading();
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    Lines seen;
    // Every line read is written back to the same file, and flushed.
    while (!reader.atEnd() && seen.size() < 1000) {
        seen.push_back(reader.readLine().bytes());
        std::string again = seen.back() + "\r\n";
        ASSERT_EQ(::write(fd, again.data(), again.size()), static_cast<ssize_t>(again.size()));
    }
    ::close(fd);
    EXPECT_EQ(seen.size(), 40u);
}

// The first block is in memory before the file shrinks; it is read as
// fetched, and beyond it the file ends where it now ends.
TEST(TextChannel, AFileThatShrinksWhileReadEndsWhereItEnds)
{
    // 10 bytes a line: the first block holds 6553 lines and 6 bytes.
    const struct {
        const char* name;
        off_t newLength;
        std::size_t expectedLines;
        const char* expectedLast;
    } cases[] = {
        {"emptied", 0, 6554, "123456"},
        {"cut inside the first block", 3000, 6554, "123456"},
        {"cut 10 bytes after the first block", off_t(kBlock + 10), 6555, "123456"},
        {"cut 4 bytes after the first block", off_t(kBlock + 4), 6554, "12345678"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("data");
        std::string content;
        for (int i = 0; i < 20000; ++i)
            content += "12345678\r\n";
        writeFile(path, content);
        TextChannel reader;
        reader.bind(path);
        reader.openForReading();
        EXPECT_EQ(reader.readLine().bytes(), "12345678");
        ASSERT_EQ(::truncate(path.c_str(), c.newLength), 0);
        Lines rest = readAll(reader);
        EXPECT_EQ(1 + rest.size(), c.expectedLines);
        if (!rest.empty()) {
            EXPECT_EQ(rest.back(), c.expectedLast);
        }
    }
}

} // namespace
} // namespace merivand
