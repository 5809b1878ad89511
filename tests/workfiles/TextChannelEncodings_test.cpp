/*
 * Checks that files in Shift JIS, EUC-JP, UTF-8 and UTF-16 come out as lines in the active code
 * page. Each test first sets that page through a scope object, then reads through one helper,
 * which binds, opens, detects the encoding and only then loops over the lines. The page is
 * process-wide state, so it has to be put back after each test.
 */
#include "workfiles/TextChannel.h"

#include "platform/CodePage.h"
#include "scan/EncodingConverter.h"
#include "support/DebianSamples.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace merivand {
namespace {

using Lines = std::vector<std::string>;

class CodePageScope {
public:
    // The old page is saved in the initializer, before the body replaces it.
    explicit CodePageScope(CodePage page) : saved_(activeCodePage()) { setActiveCodePage(page); }
    ~CodePageScope() { setActiveCodePage(saved_); }

private:
    CodePage saved_;
};

// The lines of `path` read in its own encoding by `rules`, and the encoding found.
Lines linesInOwnEncoding(const std::string& path, const SearchRules& rules, FileEncoding* found = nullptr)
{
    TextChannel channel;
    channel.bind(path);
    channel.openForReading();
    const FileEncoding encoding = channel.readInOwnEncoding();
    if (found)
        *found = encoding;
    Lines lines;
    while (!channel.atEnd())
        lines.push_back(channel.readLine(rules));
    channel.close();
    return lines;
}

// Without anyLineEnd an LF alone stays in the line, and without wholeLine a line is cut at 255
// bytes.
const SearchRules kLinuxRules{.anyLineEnd = true, .wholeLine = true, .detectEncoding = true};

// The tutor in EUC-JP and in UTF-8 reads as the very lines of the tutor
// in Shift JIS, the program's code page.
TEST(TextChannelEncodings, ReadsTheTutorInEachEncodingAsShiftJis)
{
    const CodePageScope shiftJis(CodePage::ShiftJis);
    FileEncoding encoding{};
    const Lines expected = linesInOwnEncoding(test::vimTutor("sjis"), kLinuxRules, &encoding);
    EXPECT_EQ(encoding, FileEncoding::ShiftJis);
    // Guards against a pass in which all readings are equally empty or cut short.
    ASSERT_GT(expected.size(), 900u);
    for (const auto& [name, detected] : {std::pair{"euc", FileEncoding::EucJp}, std::pair{"utf-8", FileEncoding::Utf8}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(linesInOwnEncoding(test::vimTutor(name), kLinuxRules, &encoding), expected);
        EXPECT_EQ(encoding, detected);
    }
}

TEST(TextChannelEncodings, ReadsUtf16ByItsCodeUnitsWithoutTheMark)
{
    const CodePageScope shiftJis(CodePage::ShiftJis);
    test::TempDir dir;
    // ファ CR LF x U+0D0A y LF é
    const std::string utf16Be("\xFE\xFF\x30\xD5\x30\xA1\0\r\0\n\0x\x0D\x0A\0y\0\n\0\xE9", 20);
    // The explicit length 20 keeps the NUL bytes, at which a plain literal would end.
    test::writeFile(dir.file("be.txt"), utf16Be);
    FileEncoding encoding{};
    // U+0D0A has the bytes of CR LF but is one code unit, so it splits nothing; it and é have no
    // Shift JIS form and become "?".
    EXPECT_EQ(linesInOwnEncoding(dir.file("be.txt"), kLinuxRules, &encoding),
        (Lines{"\x83\x74\x83\x40", "x?y", "?"}));
    EXPECT_EQ(encoding, FileEncoding::Utf16Be);
}

TEST(TextChannelEncodings, WithUtf8ProgramTextNothingIsLost)
{
    const CodePageScope utf8(CodePage::Utf8);
    const Lines expected = linesInOwnEncoding(test::vimTutor("utf-8"), kLinuxRules);
    EXPECT_EQ(linesInOwnEncoding(test::vimTutor("sjis"), kLinuxRules), expected);
    EXPECT_EQ(linesInOwnEncoding(test::vimTutor("euc"), kLinuxRules), expected);
}

} // namespace
} // namespace merivand
