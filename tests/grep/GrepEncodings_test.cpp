// Each file in its own encoding: Vim's Japanese tutor in Shift JIS, EUC-JP,
// UTF-8 and UTF-16 gives the UTF-8 tutor's lines, printed in UTF-8.
#include "ToolRun.h"

#include "support/DebianSamples.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace merivand {
namespace {

using test::grepProgram;
using test::runTool;

// The tutor in UTF-16 with a byte-order mark, made by iconv.
std::string utf16Tutor(const test::TempDir& dir)
{
    const test::ToolResult converted = runTool({"iconv", "-f", "UTF-8", "-t", "UTF-16", test::vimTutor("utf-8")});
    EXPECT_EQ(converted.status, 0) << converted.err;
    EXPECT_TRUE(converted.out.starts_with("\xff\xfe") || converted.out.starts_with("\xfe\xff"));
    const std::string path = dir.file("tutor.ja.utf-16");
    test::writeFile(path, converted.out);
    return path;
}

TEST(GrepEncodings, FindsTheTutorsLinesInEachEncoding)
{
    const test::ToolResult expected = runTool({"grep", "-n", "ファイル", test::vimTutor("utf-8")});
    ASSERT_EQ(expected.status, 0);
    ASSERT_GT(expected.out.size(), 1000u);
    test::TempDir dir;
    const std::vector<std::string> tutors{
        test::vimTutor("sjis"), test::vimTutor("euc"), test::vimTutor("utf-8"), utf16Tutor(dir)};
    for (const std::string& tutor : tutors) {
        for (const char* syntax : {"-F", "-E"}) {
            SCOPED_TRACE(tutor + " " + syntax);
            const test::ToolResult found = runTool({grepProgram(), syntax, "ファイル", tutor});
            EXPECT_EQ(found.status, 0) << found.err;
            EXPECT_EQ(found.out, expected.out);
        }
    }
}

// The four side by side in one directory: one search, each file with its
// own lines, in the walk's order.
TEST(GrepEncodings, SearchesADirectoryOfEveryEncoding)
{
    test::TempDir dir;
    for (const char* encoding : {"sjis", "euc", "utf-8"})
        test::writeFile(dir.file(std::string("tutor.ja.") + encoding), test::readFile(test::vimTutor(encoding)));
    utf16Tutor(dir);
    const std::string lines = runTool({"grep", "-n", "ファイル", test::vimTutor("utf-8")}).out;
    std::string expected;
    for (const char* name : {"tutor.ja.euc", "tutor.ja.sjis", "tutor.ja.utf-16", "tutor.ja.utf-8"}) {
        for (std::size_t at = 0; at < lines.size(); at = lines.find('\n', at) + 1)
            expected += std::string(name) + ":" + lines.substr(at, lines.find('\n', at) + 1 - at);
    }
    EXPECT_EQ(runTool({grepProgram(), "-F", "ファイル"}, dir.path()).out, expected);
}

// The JSON of a Shift JIS line: its text in UTF-8, each match's start and
// end the byte offsets of the match in that UTF-8 text.
TEST(GrepEncodings, GivesJsonSpansInTheUtf8TextOfAShiftJisLine)
{
    const std::string utf8Line = "漢字ファイル と ﾌｧｲﾙ と ファイル。";
    const test::ToolResult shiftJis = [&] {
        test::TempDir scratch;
        test::writeFile(scratch.file("line"), "first line\r\n" + utf8Line + "\r\n");
        return runTool({"iconv", "-f", "UTF-8", "-t", "SHIFT_JIS", scratch.file("line")});
    }();
    ASSERT_EQ(shiftJis.status, 0) << shiftJis.err;
    test::TempDir dir;
    test::writeFile(dir.file("sjis.txt"), shiftJis.out);
    const test::ToolResult found = runTool({grepProgram(), "--json", "ファ(イ)ル", "sjis.txt"}, dir.path());
    EXPECT_EQ(found.status, 0) << found.err;

    const std::size_t first = utf8Line.find("ファイル");
    const std::size_t second = utf8Line.find("ファイル", first + 1);
    const std::size_t size = std::string("ファイル").size();
    const std::string submatches = R"("submatches":[{"match":{"text":"ファイル"},"start":)" + std::to_string(first)
        + R"(,"end":)" + std::to_string(first + size) + R"(},{"match":{"text":"ファイル"},"start":)"
        + std::to_string(second) + R"(,"end":)" + std::to_string(second + size) + "}]}}\n";
    const std::vector<std::string> lines = test::sortedLines(found.out);
    ASSERT_EQ(lines.size(), 4u) << found.out;
    EXPECT_EQ(found.out.rfind(R"({"type":"begin","data":{"path":{"text":"sjis.txt"}}})" "\n", 0), 0u) << found.out;
    const std::string match = R"({"type":"match","data":{"path":{"text":"sjis.txt"},"lines":{"text":")" + utf8Line
        + R"(\n"},"line_number":2,)";
    const std::size_t at = found.out.find(match);
    ASSERT_NE(at, std::string::npos) << found.out;
    const std::size_t end = found.out.find('\n', at) + 1;
    EXPECT_TRUE(found.out.substr(at, end - at).ends_with(submatches)) << found.out.substr(at, end - at);
    EXPECT_NE(found.out.find(R"({"type":"end","data":{"path":{"text":"sjis.txt"})", end), std::string::npos);
    EXPECT_NE(found.out.find(R"({"type":"summary","data":)", end), std::string::npos);
}

} // namespace
} // namespace merivand
