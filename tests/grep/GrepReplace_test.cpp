// merivand-grep --replace, --in-place and --backup as a process, on Vim's
// Japanese tutor, beside grep and sed (the lines) and iconv (the files).
#include "ToolRun.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace merivand {
namespace {

using test::readFile;
using test::runTool;
using test::writeFile;

const std::string kTutor = "/usr/share/vim/vim90/tutor/tutor.ja.utf-8";

std::string inEncoding(const test::TempDir& scratch, const std::string& utf8, const std::string& encoding)
{
    writeFile(scratch.file("in"), utf8);
    return runTool({"iconv", "-f", "UTF-8", "-t", encoding, scratch.file("in")}).out;
}

std::string crLf(std::string text)
{
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
        text.replace(at, 1, "\r\n");
    return text;
}

TEST(GrepReplace, PrintsTheLinesAsSedWouldMakeThem)
{
    test::TempDir dir;
    writeFile(dir.file("tutor.txt"), readFile(kTutor));
    const test::ToolResult replaced = runTool({test::grepProgram(), "-F", "ファイル", "--replace", "書類", "tutor.txt"}, dir.path());
    const test::ToolResult oracle = runTool({"sh", "-c", "grep -n ファイル tutor.txt | sed s/ファイル/書類/g"}, dir.path());
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    ASSERT_FALSE(oracle.out.empty());
    EXPECT_EQ(replaced.out, oracle.out);
    EXPECT_EQ(readFile(dir.file("tutor.txt")), readFile(kTutor));
}

TEST(GrepReplace, PutsInThePatternsGroups)
{
    struct Case {
        std::string pattern, text, expected;
    };
    const Case cases[] = {
        {"([a-z]+)-([0-9]+)", "$2:$1", "1:7:123:abc x\n"},
        {"(?<word>[a-z]+)-(?<n>[0-9]+)", "${n}/${word}", "1:7:123/abc x\n"},
        {"([a-z]+)-([0-9]+)", "$$1 $9 $", "1:7:$1  $ x\n"},
    };
    test::TempDir dir;
    writeFile(dir.file("a.txt"), "7:abc-123 x\n");
    for (const Case& c : cases) {
        const test::ToolResult result = runTool({test::grepProgram(), "-E", c.pattern, "--replace", c.text, "a.txt"}, dir.path());
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, c.expected) << c.text;
    }
}

TEST(GrepReplace, ReplacesWhatTheSearchFindsWithItsFolding)
{
    test::TempDir dir;
    writeFile(dir.file("a.txt"), "ﾌｧｲﾙとふぁいる\n");
    const test::ToolResult result = runTool({test::grepProgram(), "-F", "--fold-width", "--fold-kana", "ファイル",
        "--replace", "書類", "--in-place", "a.txt"}, dir.path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readFile(dir.file("a.txt")), "書類と書類\n");
}

// A folded pattern keeps its groups' numbers and names: the groups are
// the text as it stands.
TEST(GrepReplace, AFoldedPatternsGroupsAreTheTextAsItStands)
{
    test::TempDir dir;
    writeFile(dir.file("a.txt"), "ｶﾞｲﾄﾞ かいど\n");
    const test::ToolResult result = runTool({test::grepProgram(), "--fold-width", "--fold-kana",
        "(ガ|カ)(?<i>イ)(ド)", "--replace", "$3${i}$1", "a.txt"}, dir.path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "1:ﾄﾞｲｶﾞ どいか\n");
}

TEST(GrepReplace, WritesEachFileInItsOwnEncodingAndKeepsBackups)
{
    test::TempDir scratch, dir;
    const std::string tutor = readFile(kTutor);
    std::string replaced = tutor;
    for (std::size_t at = replaced.find("ファイル"); at != std::string::npos; at = replaced.find("ファイル", at))
        replaced.replace(at, std::string("ファイル").size(), "書類");
    writeFile(dir.file("sjis.txt"), inEncoding(scratch, crLf(tutor), "SHIFT_JIS"));
    writeFile(dir.file("utf16.txt"), "\xFF\xFE" + inEncoding(scratch, crLf(tutor), "UTF-16LE"));
    ::chmod(dir.file("sjis.txt").c_str(), 0640);
    writeFile(dir.file("none.txt"), "nothing\n");
    writeFile(scratch.file("target.txt"), "ファイル\n");
    ASSERT_EQ(::symlink(scratch.file("target.txt").c_str(), dir.file("link.txt").c_str()), 0);
    const std::string oldSjis = readFile(dir.file("sjis.txt"));
    struct stat none {};
    ::stat(dir.file("none.txt").c_str(), &none);

    const test::ToolResult result = runTool({test::grepProgram(), "ファイル", "--replace", "書類", "--in-place",
        "--backup=.bak", "."}, dir.path());

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(readFile(dir.file("sjis.txt")), inEncoding(scratch, crLf(replaced), "SHIFT_JIS"));
    EXPECT_EQ(readFile(dir.file("utf16.txt")), "\xFF\xFE" + inEncoding(scratch, crLf(replaced), "UTF-16LE"));
    EXPECT_EQ(readFile(dir.file("sjis.txt.bak")), oldSjis);
    struct stat after {};
    ::stat(dir.file("sjis.txt").c_str(), &after);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    ::stat(dir.file("none.txt").c_str(), &after);
    EXPECT_EQ(after.st_ino, none.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, none.st_mtim.tv_nsec);
    EXPECT_EQ(readFile(scratch.file("target.txt")), "ファイル\n");
}

TEST(GrepReplace, LeavesAFileThatCannotHoldTheNewTextAndExitsWith2)
{
    test::TempDir dir;
    const std::string sjis = "\x83t\x83@\x83" "C\x83\x8B\r\n"; // ファイル
    writeFile(dir.file("sjis.txt"), sjis);
    const test::ToolResult result = runTool({test::grepProgram(), "ファイル", "--replace", "😀", "--in-place", "."},
        dir.path());
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("./sjis.txt: not written"), std::string::npos) << result.err;
    EXPECT_EQ(readFile(dir.file("sjis.txt")), sjis);
}

} // namespace
} // namespace merivand
