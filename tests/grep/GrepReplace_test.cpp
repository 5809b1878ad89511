// merivand-grep --replace, --in-place and --backup as a process, on Vim's
// Japanese tutor, beside grep and sed (the lines) and iconv (the files).
#include "ToolRun.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace merivand {
namespace {

using test::readFile;
using test::runTool;
using test::writeFile;

// The tests that read it need Vim's runtime installed under this folder, and they rely on ファイル
// occurring in the text.
const std::string kTutor = "/usr/share/vim/vim90/tutor/tutor.ja.utf-8";

// Converts through a file named "in" in the scratch folder, overwritten by each call, and returns
// what iconv prints. The scratch folder must not be the one the tool is run over, or "in" would be
// searched and rewritten too.
std::string inEncoding(const test::TempDir& scratch, const std::string& utf8, const std::string& encoding)
{
    writeFile(scratch.file("in"), utf8);
    return runTool({"iconv", "-f", "UTF-8", "-t", encoding, scratch.file("in")}).out;
}

// Expects text with bare line feeds; one that already ends its lines with CR LF would get a second
// CR.
std::string crLf(std::string text)
{
    // The search goes on two bytes further because the line feed has moved to at + 1. For "a\nb"
    // the feed is found at 1, the text becomes "a\r\nb" and the next search starts at 3; starting
    // at 2 would find the same feed for ever.
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
        text.replace(at, 1, "\r\n");
    return text;
}

// The oracle numbers the lines with grep before sed changes them, so both sides carry the same
// "number:" prefix.
TEST(GrepReplace, PrintsTheLinesAsSedWouldMakeThem)
{
    test::TempDir dir;
    writeFile(dir.file("tutor.txt"), readFile(kTutor));
    const test::ToolResult replaced = runTool({test::grepProgram(), "-F", "ファイル", "--replace", "書類", "tutor.txt"}, dir.path());
    const test::ToolResult oracle = runTool({"sh", "-c", "grep -n ファイル tutor.txt | sed s/ファイル/書類/g"}, dir.path());
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    // Without this, two empty outputs would compare equal and the test would pass with nothing
    // replaced.
    ASSERT_FALSE(oracle.out.empty());
    EXPECT_EQ(replaced.out, oracle.out);
    // Without --in-place the file itself must stay as it was.
    EXPECT_EQ(readFile(dir.file("tutor.txt")), readFile(kTutor));
}

TEST(GrepReplace, PutsInThePatternsGroups)
{
    struct Case {
        std::string pattern, text, expected;
    };
    // In the line "7:abc-123 x" the match is abc-123; the 1: in front is the line number and the
    // 7: is the line's own text. So $2:$1 gives 123:abc. In the last row $$ gives one dollar sign,
    // $9 has no group and gives nothing, which leaves two spaces together, and the final $ stands
    // for itself.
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
    // The first word is half-width katakana and the second hiragana, while the pattern is
    // full-width katakana. Each needs its own folding option to be found, and the と between them
    // must survive.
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
    // The two words take different branches of the first group: ｶﾞ, a letter and a separate
    // voicing mark, matches ガ as one unit, and か matches カ. Reversing the groups must carry the
    // mark along with its letter, giving ﾄﾞｲｶﾞ and どいか.
    writeFile(dir.file("a.txt"), "ｶﾞｲﾄﾞ かいど\n");
    const test::ToolResult result = runTool({test::grepProgram(), "--fold-width", "--fold-kana",
        "(ガ|カ)(?<i>イ)(ド)", "--replace", "$3${i}$1", "a.txt"}, dir.path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "1:ﾄﾞｲｶﾞ どいか\n");
}

// One run over a folder with a Shift JIS file, a UTF-16 file, a file without a hit and a link
// leading out of the folder. Each is then checked for what should or should not have changed.
TEST(GrepReplace, WritesEachFileInItsOwnEncodingAndKeepsBackups)
{
    // The scratch folder lies outside the folder searched, so neither iconv's input nor the link's
    // target is reached by walking "dir".
    test::TempDir scratch, dir;
    const std::string tutor = readFile(kTutor);
    std::string replaced = tutor;
    // The search resumes at the replacement itself, which is enough to move on because 書類 contains
    // no ファイル.
    for (std::size_t at = replaced.find("ファイル"); at != std::string::npos; at = replaced.find("ファイル", at))
        replaced.replace(at, std::string("ファイル").size(), "書類");
    writeFile(dir.file("sjis.txt"), inEncoding(scratch, crLf(tutor), "SHIFT_JIS"));
    // iconv writes no byte order mark when the target is named UTF-16LE, so it is added by hand,
    // here and in the expected bytes below.
    writeFile(dir.file("utf16.txt"), "\xFF\xFE" + inEncoding(scratch, crLf(tutor), "UTF-16LE"));
    ::chmod(dir.file("sjis.txt").c_str(), 0640);
    writeFile(dir.file("none.txt"), "nothing\n");
    writeFile(scratch.file("target.txt"), "ファイル\n");
    ASSERT_EQ(::symlink(scratch.file("target.txt").c_str(), dir.file("link.txt").c_str()), 0);
    // Taken before the run, as the original bytes are afterwards to be found only in the backup.
    const std::string oldSjis = readFile(dir.file("sjis.txt"));
    struct stat none {};
    ::stat(dir.file("none.txt").c_str(), &none);

    const test::ToolResult result = runTool({test::grepProgram(), "ファイル", "--replace", "書類", "--in-place",
        "--backup=.bak", "."}, dir.path());

    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    // The expectation is converted from the replaced UTF-8 text, so it checks the encoding and the
    // CR LF line ends together.
    EXPECT_EQ(readFile(dir.file("sjis.txt")), inEncoding(scratch, crLf(replaced), "SHIFT_JIS"));
    EXPECT_EQ(readFile(dir.file("utf16.txt")), "\xFF\xFE" + inEncoding(scratch, crLf(replaced), "UTF-16LE"));
    EXPECT_EQ(readFile(dir.file("sjis.txt.bak")), oldSjis);
    struct stat after {};
    ::stat(dir.file("sjis.txt").c_str(), &after);
    // The mask drops the file type and keeps the permission bits. The new file must carry the 0640
    // set before the run.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    ::stat(dir.file("none.txt").c_str(), &after);
    // A file put in place of the old one would have another inode, and a write into the old one
    // another modification time. Both unchanged means that a file without a hit was not written.
    EXPECT_EQ(after.st_ino, none.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, none.st_mtim.tv_nsec);
    // A link met while walking a folder is not followed without -R, so its target keeps the old
    // word.
    EXPECT_EQ(readFile(scratch.file("target.txt")), "ファイル\n");
}

// --backup .orig as two words, the PATH after it.
TEST(GrepReplace, TakesTheBackupSuffixAsTheNextWord)
{
    test::TempDir dir;
    writeFile(dir.file("a.txt"), "ファイル\n");
    const test::ToolResult result = runTool({test::grepProgram(), "ファイル", "--replace", "書類", "--in-place",
        "--backup", ".orig", "a.txt"}, dir.path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(readFile(dir.file("a.txt")), "書類\n");
    EXPECT_EQ(readFile(dir.file("a.txt.orig")), "ファイル\n");
    // This file would exist if .orig had been read as a path and the suffix had fallen back to
    // "~".
    EXPECT_FALSE(test::fileExists(dir.file("a.txt~")));
}

// A file whose lines take the pattern too much work is named and left as
// it was; the run goes on to the files after it.
TEST(GrepReplace, LeavesAFileThatTakesThePatternTooMuchWorkAndGoesOn)
{
    test::TempDir dir;
    std::string lines;
    // Each line is 39 letters a and then b, so (a+)+ can never reach the line's end. The a's can
    // be split into runs in 2 to the power 38 ways, which a backtracking matcher would try one
    // after another before giving up.
    for (int i = 0; i < 2000; ++i)
        lines += std::string(39, 'a') + "b\n";
    writeFile(dir.file("a.txt"), lines);
    writeFile(dir.file("c.txt"), "aaa\n");
    const test::ToolResult result = runTool({test::grepProgram(), "--threads", "2", "-E", "(a+)+$", "--replace", "X",
        "--in-place", "."}, dir.path());
    EXPECT_EQ(result.status, 2) << result.err;
    EXPECT_NE(result.err.find("./a.txt 1"), std::string::npos) << result.err;
    EXPECT_EQ(readFile(dir.file("a.txt")), lines);
    // The whole of aaa is one match, so a single X replaces it.
    EXPECT_EQ(readFile(dir.file("c.txt")), "X\n");
}

TEST(GrepReplace, LeavesAFileThatCannotHoldTheNewTextAndExitsWith2)
{
    test::TempDir dir;
    // The literal is split before C because C is a hexadecimal digit and would otherwise be read
    // as part of the escape \x83.
    const std::string sjis = "\x83t\x83@\x83" "C\x83\x8B\r\n"; // ファイル
    writeFile(dir.file("sjis.txt"), sjis);
    const test::ToolResult result = runTool({test::grepProgram(), "ファイル", "--replace", "😀", "--in-place", "."},
        dir.path());
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("./sjis.txt: not written"), std::string::npos) << result.err;
    // The emoji has no form in Shift JIS, so the old bytes must still be there, with no part of
    // the new text written.
    EXPECT_EQ(readFile(dir.file("sjis.txt")), sjis);
}

// The process id of a child that has ended.
pid_t goneProcess()
{
    // The child leaves with _exit so that it neither runs the test program's exit handlers nor
    // flushes output buffered by the parent. The parent then waits for it, since an ended child
    // that is not reaped still holds its process id.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// A run that writes removes the temporaries a killed run left in every
// folder it walks, those without a hit too; one that only prints removes
// none; a temporary of a run still going is kept.
TEST(GrepReplace, InPlaceRemovesTheLeftOversOfEveryFolderItWalks)
{
    test::TempDir dir;
    ASSERT_EQ(::mkdir(dir.file("quiet").c_str(), 0700), 0);
    writeFile(dir.file("hit.txt"), "ファイル\n");
    writeFile(dir.file("quiet/a.txt"), "nothing\n");
    // The number in the name is the id of the process that owns the temporary. This one belongs to
    // a process that has ended, the next to the test itself, which is alive during both runs.
    const std::string gone = "quiet/.a.txt.merivand-" + std::to_string(goneProcess()) + "-0~";
    const std::string running = "quiet/.a.txt.merivand-" + std::to_string(::getpid()) + "-0~";
    writeFile(dir.file(gone), "half");
    writeFile(dir.file(running), "half");

    // The run that only prints has to come first: the writing run below removes the file whose
    // survival is checked here.
    const test::ToolResult printed = runTool({test::grepProgram(), "ファイル", "--replace", "書類", "."}, dir.path());
    EXPECT_EQ(printed.status, 0) << printed.err;
    EXPECT_TRUE(test::fileExists(dir.file(gone)));
    const test::ToolResult written = runTool({test::grepProgram(), "ファイル", "--replace", "書類", "--in-place", "."},
        dir.path());
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_FALSE(test::fileExists(dir.file(gone)));
    EXPECT_TRUE(test::fileExists(dir.file(running)));
    EXPECT_EQ(readFile(dir.file("hit.txt")), "書類\n");
}

// On several threads the files are written as sed writes them, and what
// is printed and reported comes in the walk's order, as on one thread.
TEST(GrepReplace, OnThreadsWritesWhatSedWritesAndReportsInTheWalksOrder)
{
    test::TempDir dir;
    for (const char* copy : {"one", "eight", "sed"})
        ASSERT_EQ(runTool({"cp", "-r", "/usr/include/linux", dir.file(copy)}).status, 0);
    // The + hands many files to one sed, and -i treats each of them separately. sed writes the
    // group as \1 where merivand-grep writes $1.
    ASSERT_EQ(runTool({"find", dir.file("sed"), "-type", "f", "-exec", "sed", "-i", "-E", "s/__u(32|64)\\b/U\\1/g",
                  "{}", "+"}).status, 0);
    for (const char* threads : {"1", "8"}) {
        // Comparing with a std::string compares the characters; two char pointers would compare
        // only addresses.
        const std::string copy = dir.file(threads == std::string("1") ? "one" : "eight");
        const test::ToolResult result = runTool({test::grepProgram(), "--threads", threads, "-E", "__u(32|64)\\b",
            "--replace", "U$1", "--in-place", "."}, copy);
        EXPECT_EQ(result.status, 0) << result.err;
        // diff -r also names files found in one tree only, so a temporary left behind would fail
        // this as well as a wrong line.
        const test::ToolResult diff = runTool({"diff", "-r", copy, dir.file("sed")});
        EXPECT_EQ(diff.status, 0) << threads << " threads: " << diff.out.substr(0, 2000);
    }
    // Shows that sed changed something; otherwise untouched trees would have passed the comparison
    // above.
    EXPECT_NE(runTool({"diff", "-rq", "/usr/include/linux", dir.file("sed")}).out.size(), 0u);

    // Printed: every hit line of the tree; reported: Shift JIS files in
    // three folders that cannot hold the emoji.
    const std::string sjis = "__u32 \x83t\x83@\x83" "C\x83\x8B\r\n"; // __u32 ファイル
    for (const char* folder : {"x", "y", "z"}) {
        ASSERT_EQ(::mkdir(dir.file(std::string("one/") + folder).c_str(), 0700), 0);
        for (const char* name : {"/a.txt", "/b.txt"})
            writeFile(dir.file(std::string("one/") + folder + name), sjis);
    }
    // Copied before either run, so that one thread and eight threads start from the same files.
    ASSERT_EQ(runTool({"cp", "-r", dir.file("one"), dir.file("two")}).status, 0);
    // Filled in pairs: 0 and 1 are the printed and the reported run on one thread, 2 and 3 the
    // same on eight.
    std::vector<test::ToolResult> results;
    for (const char* threads : {"1", "8"}) {
        results.push_back(runTool({test::grepProgram(), "--threads", threads, "-E", "__u(32|64)\\b", "--replace",
            "U$1", "/usr/include/linux"}));
        results.push_back(runTool({test::grepProgram(), "--threads", threads, "-F", "__u32", "--replace", "😀",
            "--in-place", "x", "y", "z"}, dir.file(threads == std::string("1") ? "one" : "two")));
    }
    EXPECT_EQ(results[0].status, 0) << results[0].err;
    // Enough lines from enough files that output mixed up between threads would show in the
    // comparison below.
    EXPECT_GT(std::count(results[0].out.begin(), results[0].out.end(), '\n'), 1000);
    EXPECT_EQ(results[2].out, results[0].out);
    EXPECT_EQ(results[1].status, 2);
    std::string expected;
    // The folders come in the order named and the files in each by name, whichever thread finishes
    // first.
    for (const char* file : {"x/a.txt", "x/b.txt", "y/a.txt", "y/b.txt", "z/a.txt", "z/b.txt"})
        expected += std::string("merivand-grep: ") + file + ": not written: the replacement has no form in the file's "
            "encoding\n";
    EXPECT_EQ(results[1].err, expected);
    EXPECT_EQ(results[3].err, expected);
    EXPECT_EQ(readFile(dir.file("two/y/b.txt")), sjis);
}

} // namespace
} // namespace merivand
