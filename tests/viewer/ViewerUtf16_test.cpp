// The viewer on a file in UTF-16: its lines are those the search run read
// (line ends in code units, the 255 bytes of its UTF-8 form, the byte-order
// mark left out), shown in the program's code page, and the run's hit line
// is the one selected.
#include "viewer/ViewerLoad.h"

#include "platform/CodePage.h"
#include "platform/HostFile.h"
#include "scan/EncodingConverter.h"
#include "scan/FileScanner.h"
#include "scan/Utf8Stream.h"
#include "support/CodePageScope.h"
#include "support/DebianSamples.h"
#include "support/EncodedText.h"
#include "support/RecordingList.h"
#include "support/WorkFileFixture.h"
#include "viewer/FileLines.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace merivand {
namespace {

using Entries = std::vector<std::string>;
using test::CodePageScope;

// The rows of the run's line model: the UTF-8 text cut at CR (an LF after
// it belonging to the line end) and with AnyLineEnd at LF, each line its
// first 255 bytes (whole with WholeLine) in the program's code page (as
// they are when that is UTF-8, a character cut at the 255th byte too).
Entries modelRows(const std::string& utf8, const SearchRules& rules)
{
    Entries lines{""};
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '\r' || (rules.anyLineEnd && utf8[i] == '\n')) {
            if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n')
                ++i;
            lines.push_back("");
        } else {
            lines.back() += utf8[i];
        }
    }
    if (lines.back().empty())
        lines.pop_back();
    const FileEncoding program = Encoding::ofCodePage(activeCodePage()).id();
    EncodingConverter toProgram(FileEncoding::Utf8, program);
    for (std::string& line : lines) {
        line = rules.wholeLine ? line : line.substr(0, 255);
        if (program != FileEncoding::Utf8)
            line = toProgram.convert(line, "?");
    }
    return lines;
}

struct Hit {
    std::string line;
    std::int64_t number = 0;
};

// The line number of the run's hit on `needle` (in the program's code
// page) in `bytes`, and the line it handed on.
Hit runsHit(const std::string& bytes, const std::string& needle, const SearchRules& rules)
{
    struct Sink : HitSink {
        std::vector<Hit> hits;
        bool hit(const merivand::Hit& hit) override
        {
            hits.push_back({std::string(hit.line), hit.lineNumber});
            return true;
        }
    } sink;
    FileScanner scanner(needle, true, rules);
    std::size_t at = 0;
    scanner.scan([&](char* into, std::size_t size) {
        const std::size_t n = std::min(size, bytes.size() - at);
        std::copy_n(bytes.data() + at, n, into);
        at += n;
        return n;
    }, sink);
    EXPECT_EQ(sink.hits.size(), 1u);
    return sink.hits.empty() ? Hit{} : sink.hits.front();
}

// 上 (U+4E0A) holds the byte 0A, U+0D0A the bytes 0D and 0A; the long
// line's 255 bytes of UTF-8 end inside a 上.
const std::string kUp = "\xE4\xB8\x8A";
std::string fixtureText()
{
    std::string longLine = "a";
    for (int i = 0; i < 100; ++i)
        longLine += kUp;
    return kUp + "\xE3\x81\xAE\r\n"             // 上の
        + "x\xE0\xB4\x8Ay\r\n"                     // x U+0D0A y
        + kUp + "\n" + kUp + "\r"                  // 上 LF 上 CR
        + longLine + "\r\n"
        + "\xE2\x80\x9CLicense\xE2\x80\x9D here\r\n" // “License” here
        + "tail";
}

TEST(ViewerUtf16, ShowsTheRunsLinesAndSelectsItsHit)
{
    const std::string text = fixtureText();
    for (FileEncoding encoding : {FileEncoding::Utf16Le, FileEncoding::Utf16Be})
        for (CodePage page : {CodePage::ShiftJis, CodePage::Utf8})
            for (int r = 0; r < 4; ++r) {
                const CodePageScope scope(page);
                const SearchRules rules{.anyLineEnd = (r & 1) != 0, .wholeLine = (r & 2) != 0,
                    .encoding = Encoding::ofCodePage(page), .detectEncoding = true};
                SCOPED_TRACE(testing::Message() << "encoding " << static_cast<int>(encoding) << " page "
                                                << static_cast<int>(page) << " rules " << r);
                const std::string bytes = test::encoded(text, encoding);
                const Hit hit = runsHit(bytes, "License", rules);

                test::WorkFileFixture f;
                test::RecordingList list(1 << 30);
                f.state.listRules = rules;
                const std::string path = f.dir.file("U16.TXT");
                test::writeFile(path, bytes);
                f.writePointer(path + "," + std::to_string(hit.number) + "\r\n");
                loadViewer(f.state, list, [](const std::string&) {});

                const Entries expected = modelRows(text, rules);
                EXPECT_EQ(list.entries, expected);
                ASSERT_EQ(list.selected, hit.number - 1);
                EXPECT_EQ(list.entries[static_cast<std::size_t>(list.selected)], hit.line);
                EXPECT_EQ(hit.number, r & 1 ? 6 : 5);
            }
}

// Vim's UTF-8 tutor as iconv writes it in UTF-16 LE and BE, without a
// mark: the viewer shows the UTF-8 tutor's lines.
TEST(ViewerUtf16, AFileWithoutAMarkShowsAsUtf16)
{
    const std::string tutor = test::vimTutor("utf-8");
    const std::string text = test::readFile(tutor);
    for (const char* to : {"UTF-16LE", "UTF-16BE"}) {
        SCOPED_TRACE(to);
        const CodePageScope scope(CodePage::Utf8);
        const SearchRules rules{.anyLineEnd = true, .encoding = Encoding::utf8(), .detectEncoding = true};
        test::WorkFileFixture f;
        test::RecordingList list(1 << 30);
        f.state.listRules = rules;
        const std::string path = f.dir.file("U16.TXT");
        ASSERT_EQ(std::system(("iconv -f UTF-8 -t " + std::string(to) + " '" + tutor + "' > '" + path + "'").c_str()), 0);
        f.writePointer(path + ",3\r\n");
        loadViewer(f.state, list, [](const std::string&) {});
        EXPECT_EQ(list.entries, modelRows(text, rules));
        EXPECT_EQ(list.selected, 2);
    }
}

// Without DetectEncoding a UTF-16 file is bytes, as ever: its mark and
// every byte 0D stand in the lines.
TEST(ViewerUtf16, WithoutDetectionTheFileIsItsBytes)
{
    test::WorkFileFixture f;
    test::RecordingList list(1 << 30);
    const std::string path = f.dir.file("U16.TXT");
    test::writeFile(path, test::encoded("x\xE0\xB4\x8Ay\r\n", FileEncoding::Utf16Le));
    f.writePointer(path + ",1\r\n");
    loadViewer(f.state, list, [](const std::string&) {});
    EXPECT_EQ(list.entries, (Entries{"\xFF\xFEx", "y", ""}));
}

// Any code units, surrogates alone or cut by the file's end among them,
// read in blocks of any size: the lines are those of the UTF-8 form the
// run reads (Utf8Stream), cut by the same rules.
TEST(ViewerUtf16, LinesAreThoseOfTheRunsUtf8Form)
{
    std::mt19937 random(16);
    const char16_t units[] = {u'a', u'\r', u'\n', 0x1A, 0x0000, 0x0D0A, 0x4E0A, 0x0A0D, 0xD83D, 0xDE00, 0xFEFF, 0x00E9};
    test::TempDir dir;
    const std::string utf16Path = dir.file("u16.txt");
    const std::string utf8Path = dir.file("u8.txt");
    for (int round = 0; round < 300; ++round) {
        const FileEncoding encoding = random() % 2 ? FileEncoding::Utf16Le : FileEncoding::Utf16Be;
        std::string bytes = encoding == FileEncoding::Utf16Le ? "\xFF\xFE" : "\xFE\xFF";
        const std::size_t count = random() % (random() % 8 == 0 ? 400 : 40);
        for (std::size_t i = 0; i < count; ++i) {
            const char16_t u = units[random() % std::size(units)];
            const char low = static_cast<char>(u & 0xFF), high = static_cast<char>(u >> 8);
            bytes += encoding == FileEncoding::Utf16Le ? std::string{low, high} : std::string{high, low};
        }
        if (random() % 4 == 0)
            bytes += 'z'; // half a code unit
        std::string utf8;
        {
            Utf8Stream stream(encoding);
            std::size_t at = 2;
            const Utf8Stream::ReadBlock read = [&](char* into, std::size_t size) {
                const std::size_t n = std::min(size, bytes.size() - at);
                std::copy_n(bytes.data() + at, n, into);
                at += n;
                return n;
            };
            stream.start(read);
            char block[100];
            while (const std::size_t n = stream.read(block, sizeof block))
                utf8.append(block, n);
        }
        test::writeFile(utf16Path, bytes);
        test::writeFile(utf8Path, utf8);
        const SearchRules rules{.anyLineEnd = random() % 2 == 0, .wholeLine = random() % 2 == 0};
        SearchRules detecting = rules;
        detecting.detectEncoding = true;
        const FileLines::Tuning tuning{1 + random() % 50, 1 + static_cast<std::int64_t>(random() % 5),
            1 + random() % 40, 1 + random() % 300};
        SCOPED_TRACE(testing::Message() << "round " << round << " bytes " << testing::PrintToString(bytes));
        FileLines shown(HostFile::openForReading(utf16Path), detecting, tuning);
        FileLines expected(HostFile::openForReading(utf8Path), rules, tuning);
        for (FileLines* lines : {&shown, &expected}) {
            lines->start();
            lines->waitUntil([](std::int64_t, std::uint64_t) { return false; });
        }
        ASSERT_EQ(shown.lineEncoding(), FileEncoding::Utf8);
        ASSERT_EQ(shown.lineCount(), expected.lineCount());
        EXPECT_EQ(shown.longestLine(), expected.longestLine());
        for (std::int64_t line = 0; line < expected.lineCount(); ++line) {
            SCOPED_TRACE(line);
            ASSERT_EQ(shown.lineLength(line), expected.lineLength(line));
            EXPECT_EQ(shown.lineBytes(line, 0, 1000), expected.lineBytes(line, 0, 1000));
            const std::uint64_t from = random() % (expected.lineLength(line) + 1);
            EXPECT_EQ(shown.lineBytes(line, from, 7), expected.lineBytes(line, from, 7));
        }
    }
}

} // namespace
} // namespace merivand
