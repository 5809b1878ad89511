// The viewer's lines found by an offset index: the very lines a text
// channel reads by the same rules, wherever blocks and checkpoints fall,
// and what a file that shrinks or changes while it is shown gives.
#include "viewer/FileLines.h"

#include "platform/HostFile.h"
#include "support/TempDir.h"
#include "workfiles/TextChannel.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace merivand {
namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

// The entries a list would hold of a file read by a text channel.
Lines channelLines(const std::string& path, const SearchRules& rules)
{
    TextChannel channel;
    channel.bind(path);
    channel.openForReading();
    Lines lines;
    while (!channel.atEnd()) {
        const std::string line = channel.readLine(rules);
        lines.push_back(line.substr(0, line.find('\0')));
    }
    return lines;
}

std::shared_ptr<FileLines> found(const std::string& path, const SearchRules& rules, FileLines::Tuning tuning = {})
{
    auto lines = std::make_shared<FileLines>(HostFile::openForReading(path), rules, tuning);
    lines->start();
    lines->waitUntil([](std::int64_t, std::uint64_t) { return false; });
    return lines;
}

Lines indexedLines(const FileLines& lines)
{
    Lines read;
    for (std::int64_t line = 0; line < lines.lineCount(); ++line) {
        read.push_back(lines.lineBytes(line, 0, lines.lineLength(line)));
        EXPECT_EQ(read.back().size(), lines.lineLength(line)) << "line " << line;
    }
    return read;
}

TEST(FileLines, ReadsTheLinesATextChannelReads)
{
    const std::string longLine(700, 'L');
    const std::string texts[] = {
        "",
        "one",
        "one\r",
        "one\r\ntwo\r\n",
        "\r\r\n\r",
        "a\nb\r\nc\rd\n\n",
        "cr at the end\r",
        "lf after\r\nthe last cr\r\n\n",
        "nul\0inside\r\n\0first\r\n"s,
        "ends\x1Ahere\r\nnot read\r\n",
        "\x1A",
        "one\r\x1A",
        longLine + "\r\n" + longLine + "\nshort\r" + std::string(300, '\0') + "x\r\n",
        "tail without line end",
    };
    const FileLines::Tuning tunings[] = {
        {},
        {1, 1, 1, 1},       // every byte a block, every line a checkpoint and long
        {3, 2, 5, 4},
        {7, 1000, 100, 100}, // checkpoints by bytes only
    };
    test::TempDir dir;
    const std::string path = dir.file("lines.txt");
    for (const std::string& text : texts) {
        test::writeFile(path, text);
        for (int r = 0; r < 4; ++r) {
            SearchRules rules;
            rules.anyLineEnd = r & 1;
            rules.wholeLine = r & 2;
            const Lines expected = channelLines(path, rules);
            for (const FileLines::Tuning& tuning : tunings) {
                SCOPED_TRACE(testing::Message() << "text " << testing::PrintToString(text) << ", rules " << r
                                                << ", block " << tuning.blockSize);
                const auto lines = found(path, rules, tuning);
                EXPECT_TRUE(lines->complete());
                EXPECT_EQ(indexedLines(*lines), expected);
                lines->rethrowFailure();
            }
        }
    }
}

// A line counts as found from its first byte on, as a text channel would
// read it then: whatever the moment the lines are looked at while they are
// found (under the lock, in waitUntil), the count is that of the lines
// begun in the bytes read by then.
// A file in ISO-2022-JP is shown through its UTF-8 form, line by line as
// the run reads it, the escapes gone.
TEST(FileLines, ReadsIso2022JpThroughUtf8)
{
    test::TempDir dir;
    const std::string path = dir.file("mail.txt");
    test::writeFile(path, "Subject: x\n\x1B$B$3$s$K$A$O\x1B(B world\n\x1B(I1\x1B(B\n");
    const std::shared_ptr<FileLines> lines = found(path, SearchRules{.anyLineEnd = true, .detectEncoding = true});
    EXPECT_EQ(lines->lineEncoding(), FileEncoding::Utf8);
    EXPECT_EQ(indexedLines(*lines), (Lines{"Subject: x", "\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB\xE3\x81\xA1\xE3\x81\xAF world",
                                          "\xEF\xBD\xB1"}));
}

TEST(FileLines, ALineIsFoundFromItsFirstByte)
{
    test::TempDir dir;
    const std::string path = dir.file("lines.txt");
    std::string text;
    for (int i = 0; i < 50; ++i)
        text += "ab\r\n" + std::string(static_cast<std::size_t>(i), 'x') + "\r";
    text += "tail";
    test::writeFile(path, text);
    // Lines begun, and whether the last of them is still open, after `read` bytes.
    const auto expected = [&](std::uint64_t read) {
        std::int64_t begun = 0;
        bool open = false;
        for (std::uint64_t i = 0; i < read; ++i) {
            const bool lineEnd = text[i] == '\r';
            const bool lineFeedOfCrLf = text[i] == '\n' && i > 0 && text[i - 1] == '\r';
            if (lineFeedOfCrLf)
                continue;
            if (!open)
                ++begun; // a line begins here, an empty one at a line end
            open = !lineEnd;
        }
        return std::pair(begun, open);
    };
    FileLines lines(HostFile::openForReading(path), SearchRules{}, {1, 2, 4, 4});
    lines.start();
    int looks = 0;
    lines.waitUntil([&](std::int64_t found, std::uint64_t read) {
        EXPECT_EQ(found, expected(read).first) << "after " << read << " bytes";
        ++looks;
        return false;
    });
    EXPECT_GT(looks, 0);
    EXPECT_EQ(lines.lineCount(), 101);
    EXPECT_TRUE(lines.lineEnded(100));
    EXPECT_EQ(lines.lineBytes(100, 0, 255), "tail");
}

// The longest line is the first with the most bytes kept; a slice of a
// line is its bytes from there on.
TEST(FileLines, LongestLineAndSlices)
{
    test::TempDir dir;
    const std::string path = dir.file("lines.txt");
    test::writeFile(path, "short\r\n" + std::string(300, 'a') + "\r\n" + std::string(400, 'b') + "\r\n"
                              + std::string(100, 'c') + "\0ccc"s + "\r\n");
    SearchRules whole;
    whole.wholeLine = true;
    const auto lines = found(path, whole, {16, 2, 64, 32});
    EXPECT_EQ(lines->longestLine(), 2);
    EXPECT_EQ(lines->lineBytes(2, 390, 100), std::string(10, 'b'));
    EXPECT_EQ(lines->lineBytes(3, 95, 100), std::string(5, 'c'));
    EXPECT_EQ(lines->lineBytes(3, 100, 100), "");
    EXPECT_EQ(lines->lineBytes(4, 0, 100), "");
    EXPECT_EQ(lines->lineLength(4), 0u);

    const auto cut = found(path, SearchRules{}, {16, 2, 64, 32});
    EXPECT_EQ(cut->longestLine(), 1); // 255 bytes kept of both long lines
    EXPECT_EQ(cut->lineLength(2), 255u);
}

// A file that shrinks once its lines are found, or while they are found,
// gives what it holds when read: lines past the new end are empty.
TEST(FileLines, FileTruncatedWhileShown)
{
    test::TempDir dir;
    const std::string path = dir.file("lines.txt");
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    test::writeFile(path, text);
    const auto lines = found(path, SearchRules{}, {4096, 16, 1024, 1024});
    ASSERT_EQ(lines->lineCount(), 1000);
    const std::size_t keep = text.find("line 500\r\n");
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(keep + 4)), 0);
    EXPECT_EQ(lines->lineBytes(499, 0, 255), "line 499");
    EXPECT_EQ(lines->lineBytes(500, 0, 255), "line");
    EXPECT_EQ(lines->lineLength(500), 4u);
    for (const std::int64_t gone : {501, 777, 999}) {
        EXPECT_EQ(lines->lineBytes(gone, 0, 255), "");
        EXPECT_EQ(lines->lineLength(gone), 0u);
    }
    ASSERT_EQ(::truncate(path.c_str(), 0), 0);
    EXPECT_EQ(lines->lineBytes(0, 0, 255), "");

    // Shrunk before its lines are found: they end where the file now ends.
    test::writeFile(path, text);
    FileLines shrunk(HostFile::openForReading(path), SearchRules{}, {4096, 16, 1024, 1024});
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(keep)), 0);
    shrunk.start();
    shrunk.waitUntil([](std::int64_t, std::uint64_t) { return false; });
    EXPECT_EQ(shrunk.lineCount(), 500);
    EXPECT_EQ(shrunk.lineBytes(499, 0, 255), "line 499");
}

// A file changed in place: its lines are cut as the file now reads, from
// where the index last kept a line's start.
TEST(FileLines, FileChangedWhileShown)
{
    test::TempDir dir;
    const std::string path = dir.file("lines.txt");
    test::writeFile(path, "aaaa\r\nbbbb\r\ncccc\r\n");
    const auto lines = found(path, SearchRules{});
    test::writeFile(path, "aaaa\r\nb\rbb\r\n");
    EXPECT_EQ(lines->lineBytes(1, 0, 255), "b");
    EXPECT_EQ(lines->lineBytes(2, 0, 255), "bb");
    EXPECT_EQ(lines->lineBytes(3, 0, 255), "");
}

} // namespace
} // namespace merivand
