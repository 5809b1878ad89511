// --fold-width and --fold-kana: the eight lines in Shift JIS, EUC-JP,
// UTF-8 and UTF-16 files made by iconv, searched by the command.
#include "ToolRun.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace merivand {
namespace {

using test::grepProgram;
using test::runTool;

const char* const kLines = "ファイル\nﾌｧｲﾙ\nふぁいる\nＡＢＣ１２３\nABC123\nｶﾞｲﾄﾞ\nガイド\nかいと\n";

// The file in `encoding`, by iconv.
std::string writeEncoded(const test::TempDir& dir, const std::string& encoding)
{
    const std::string utf8 = dir.file("lines.utf-8");
    test::writeFile(utf8, kLines);
    if (encoding == "UTF-8")
        return utf8;
    const test::ToolResult converted = runTool({"iconv", "-f", "UTF-8", "-t", encoding, utf8});
    EXPECT_EQ(converted.status, 0) << converted.err;
    const std::string path = dir.file("lines." + encoding);
    test::writeFile(path, converted.out);
    return path;
}

// The numbers of the lines printed (path:number:text, one file).
std::vector<int> lineNumbers(const std::string& out)
{
    std::vector<int> numbers;
    for (std::size_t at = 0; at < out.size(); at = out.find('\n', at) + 1)
        numbers.push_back(std::stoi(out.substr(at, out.find(':', at) - at)));
    return numbers;
}

TEST(GrepFold, FindsTheFoldedLinesInEveryEncoding)
{
    const struct {
        std::vector<std::string> arguments;
        std::vector<int> lines;
    } cases[] = {
        {{"ファイル"}, {1}},
        {{"--fold-width", "ファイル"}, {1, 2}},
        {{"--fold-kana", "ファイル"}, {1, 3}},
        {{"--fold-width", "--fold-kana", "ふぁいる"}, {1, 2, 3}},
        {{"--fold-width", "ABC123"}, {4, 5}},
        {{"--fold-width", "-i", "abc１２３"}, {4, 5}},
        {{"--fold-width", "ガイド"}, {6, 7}},
        {{"--fold-width", "-F", "ｶﾞｲﾄﾞ"}, {6, 7}},
    };
    test::TempDir dir;
    for (const char* encoding : {"SHIFT_JIS", "EUC-JP", "UTF-8", "UTF-16"}) {
        const std::string file = writeEncoded(dir, encoding);
        for (const auto& c : cases) {
            std::vector<std::string> argv{grepProgram(), "-h", "-n"};
            argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
            argv.push_back(file);
            const test::ToolResult found = runTool(argv);
            SCOPED_TRACE(encoding + std::string(" ") + c.arguments.back());
            EXPECT_EQ(found.status, 0) << found.err;
            EXPECT_EQ(lineNumbers(found.out), c.lines);
        }
    }
}

// The marks of --color are on the text as it stands in the line.
TEST(GrepFold, MarksTheTextAsItStands)
{
    test::TempDir dir;
    const test::ToolResult found =
        runTool({grepProgram(), "-h", "--color=always", "--fold-width", "ガイ", writeEncoded(dir, "SHIFT_JIS")});
    EXPECT_NE(found.out.find("\x1b[01;31m\x1b[Kｶﾞｲ\x1b[m\x1b[Kﾄﾞ"), std::string::npos) << found.out;
    EXPECT_NE(found.out.find("\x1b[01;31m\x1b[Kガイ\x1b[m\x1b[Kド"), std::string::npos) << found.out;
}

// A pattern folds as a plain string does: its literals, its classes and
// their ranges; a class never takes a half-width letter from its mark.
TEST(GrepFold, FoldsThePatternsLiteralsAndClasses)
{
    const struct {
        std::vector<std::string> arguments;
        std::vector<int> lines;
    } cases[] = {
        {{"--fold-width", "ガ.ド"}, {6, 7}},
        {{"--fold-kana", "[ふフ]ァイル"}, {1, 3}},
        {{"--fold-width", "--fold-kana", "フ(ァ|x)イ."}, {1, 2, 3}},
        {{"--fold-width", "-i", "^abc[0-9]"}, {4, 5}},
        {{"--fold-width", "[ガ]イ"}, {6, 7}},
        {{"--fold-width", "--fold-kana", "(ガ|か)イ[ドト]$"}, {6, 7, 8}},
        {{"--fold-width", "--fold-kana", "[カ]イ"}, {8}},
        {{"--fold-width", "--fold-kana", "[ァ-ヶ]{4}"}, {1, 2, 3}}, // ｶﾞｲﾄﾞ is three characters
    };
    test::TempDir dir;
    for (const char* encoding : {"SHIFT_JIS", "EUC-JP", "UTF-8", "UTF-16"}) {
        const std::string file = writeEncoded(dir, encoding);
        for (const auto& c : cases) {
            std::vector<std::string> argv{grepProgram(), "-h", "-n"};
            argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
            argv.push_back(file);
            const test::ToolResult found = runTool(argv);
            SCOPED_TRACE(encoding + std::string(" ") + c.arguments.back());
            EXPECT_EQ(found.status, 0) << found.err;
            EXPECT_EQ(lineNumbers(found.out), c.lines);
        }
    }
}

} // namespace
} // namespace merivand
