// The viewer's lines of a file in another encoding than the program's
// code page, shown converted into it: vim-runtime's tutor in EUC-JP and in
// UTF-8 shows as the very lines of the tutor in Shift JIS.
#include "viewer/DecodedLines.h"

#include "platform/CodePage.h"
#include "platform/HostFile.h"
#include "support/CodePageScope.h"
#include "support/DebianSamples.h"
#include "support/TempDir.h"
#include "viewer/FileLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace merivand {
namespace {

using Lines = std::vector<std::string>;
using test::CodePageScope;

const SearchRules kLinuxRules{.anyLineEnd = true, .wholeLine = true, .detectEncoding = true};

// The lines the viewer lists of `path`: found in the file, converted where
// its encoding calls for it.
Lines shownLines(const std::string& path)
{
    auto found = std::make_shared<FileLines>(HostFile::openForReading(path), kLinuxRules);
    found->start();
    found->waitUntil([](std::int64_t, std::uint64_t) { return false; });
    const FileEncoding encoding = encodingOfFile(path);
    std::shared_ptr<const LineSource> lines = found;
    const Encoding program = Encoding::ofCodePage(activeCodePage());
    if (isShownConverted(encoding, program))
        lines = std::make_shared<DecodedLines>(found, encoding, program);
    Lines shown;
    for (std::int64_t line = 0; line < lines->lineCount(); ++line)
        shown.push_back(lines->lineBytes(line, 0, lines->lineLength(line)));
    return shown;
}

TEST(DecodedLines, TheTutorInEachEncodingShowsAsTheProgramsCodePage)
{
    for (CodePage page : {CodePage::ShiftJis, CodePage::Utf8}) {
        const CodePageScope scope(page);
        const Lines expected = shownLines(test::vimTutor(page == CodePage::ShiftJis ? "sjis" : "utf-8"));
        ASSERT_GT(expected.size(), 900u);
        for (const char* other : {"sjis", "euc", "utf-8"}) {
            SCOPED_TRACE(other);
            EXPECT_EQ(shownLines(test::vimTutor(other)), expected);
        }
    }
}

TEST(DecodedLines, TheEncodingIsTheOneTheRunFound)
{
    const CodePageScope shiftJis(CodePage::ShiftJis);
    EXPECT_EQ(encodingOfFile(test::vimTutor("euc")), FileEncoding::EucJp);
    EXPECT_EQ(encodingOfFile(test::vimTutor("sjis")), FileEncoding::ShiftJis);
    EXPECT_EQ(encodingOfFile(test::vimTutor("utf-8")), FileEncoding::Utf8);
    const struct {
        FileEncoding encoding;
        Encoding program;
        bool converted;
    } cases[] = {
        {FileEncoding::AsIs, Encoding::shiftJis(), false},
        {FileEncoding::ShiftJis, Encoding::shiftJis(), false}, // the program's own
        {FileEncoding::Utf8, Encoding::shiftJis(), true},
        {FileEncoding::EucJp, Encoding::shiftJis(), true},
        {FileEncoding::Utf16Le, Encoding::shiftJis(), false},
        {FileEncoding::Utf16Be, Encoding::shiftJis(), false},
        {FileEncoding::AsIs, Encoding::utf8(), false},
        {FileEncoding::Utf8, Encoding::utf8(), false}, // the program's own
        {FileEncoding::ShiftJis, Encoding::utf8(), true},
        {FileEncoding::EucJp, Encoding::utf8(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.encoding) * 10 + static_cast<int>(c.program.id()));
        EXPECT_EQ(isShownConverted(c.encoding, c.program), c.converted);
    }
}

TEST(DecodedLines, WhatHasNoFormBecomesAQuestionMark)
{
    const CodePageScope shiftJis(CodePage::ShiftJis);
    test::TempDir dir;
    test::writeFile(dir.file("a.txt"), "caf\xC3\xA9\n\xE3\x83\x95\n");
    EXPECT_EQ(shownLines(dir.file("a.txt")), (Lines{"caf?", "\x83\x74"}));
}

// The byte-order mark is no part of the first line, as in the search run.
TEST(DecodedLines, TheByteOrderMarkIsNoPartOfTheFirstLine)
{
    const CodePageScope shiftJis(CodePage::ShiftJis);
    test::TempDir dir;
    test::writeFile(dir.file("a.txt"), "\xEF\xBB\xBF\xE3\x83\x95\r\nx\r\n");
    EXPECT_EQ(shownLines(dir.file("a.txt")), (Lines{"\x83\x74", "x"}));
}

} // namespace
} // namespace merivand
