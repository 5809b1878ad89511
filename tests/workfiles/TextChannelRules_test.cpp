#include "workfiles/TextChannel.h"

#include "scan/SearchRules.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace merivand {
namespace {

using test::TempDir;
using test::writeFile;
using Lines = std::vector<std::string>;
using namespace std::string_literals;

// The lines a file holding `bytes` reads as by `rules`, with the program's
// one reading loop.
Lines lines(const std::string& bytes, const SearchRules& rules)
{
    TempDir dir;
    writeFile(dir.file("in.txt"), bytes);
    TextChannel channel;
    channel.bind(dir.file("in.txt"));
    channel.openForReading();
    Lines result;
    while (!channel.atEnd() && result.size() < 1000)
        result.push_back(channel.readLine(rules));
    channel.close();
    return result;
}

TEST(TextChannelRules, AnyLineEndEndsALineAtCrLfCrOrLf)
{
    const SearchRules anyLineEnd{.anyLineEnd = true};
    struct Case {
        std::string bytes;
        Lines expected;
    };
    const Case cases[] = {
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        // Two line ends enclose an empty line; CR LF stays one line end.
        {"a\n\nb", {"a", "", "b"}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {"\n", {""}},
        // 0x1A still ends the file; the last line needs no end.
        {"a\nb\x1A" "c\n", {"a", "b"}},
        {"x", {"x"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(lines(c.bytes, anyLineEnd), c.expected);
    }
    // Without the rule an LF is a byte of the line, as ever.
    EXPECT_EQ(lines("a\nb\n", SearchRules{}), (Lines{"a\nb\n"}));
}

TEST(TextChannelRules, WholeLineKeepsEveryByteOfALongLine)
{
    const std::string longLine = std::string(300, 'a') + "needle" + std::string(70'000 - 306, 'b');
    const std::string bytes = longLine + "\r\nx\n";
    EXPECT_EQ(lines(bytes, SearchRules{.wholeLine = true}), (Lines{longLine, "x\n"}));
    EXPECT_EQ(lines(bytes, SearchRules{}), (Lines{longLine.substr(0, 255), "x\n"}));
    EXPECT_EQ(lines(bytes, SearchRules{.anyLineEnd = true, .wholeLine = true}), (Lines{longLine, "x"}));
}

} // namespace
} // namespace merivand
