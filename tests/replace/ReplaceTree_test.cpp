// A tree of Vim's Japanese tutor in four encodings, each with its own
// byte-order mark and line ends, replaced as merivand-grep replaces it;
// iconv makes what each file must become.
#include "ReplaceFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace merivand {
namespace {

using test::ReplaceFolder;
using test::readFile;
using test::statusOf;
using test::writeFile;

const char* const kTutor = "/usr/share/vim/vim90/tutor/tutor.ja.utf-8";

// The search goes on behind the inserted text: turning "\n" into "\r\n" in "a\nb", the hit at 1 is
// replaced and the next search starts at 3. Starting at 1 again would find the inserted "\n"
// without end. `from` must not be empty, or the loop does not end either.
std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// `utf8` in `encoding` as iconv writes it.
std::string byIconv(const test::TempDir& scratch, const std::string& utf8, const std::string& encoding)
{
    // Each call overwrites the same two files, so the result is read back before returning.
    writeFile(scratch.file("in"), utf8);
    const std::string command = "iconv -f UTF-8 -t " + encoding + " '" + scratch.file("in") + "' > '"
        + scratch.file("out") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return readFile(scratch.file("out"));
}

// One shape the tutor is stored in. The mark is raw bytes in the target encoding, while lineEnd is
// converted along with the text.
struct Form {
    std::string name;
    std::string iconvName;
    std::string mark;
    std::string lineEnd;
};

// With the byte order named, as in UTF-16LE, iconv writes no mark of its own, so the mark is given
// here.
const Form kForms[] = {
    {"sjis.txt", "SHIFT_JIS", "", "\r\n"},
    {"euc.txt", "EUC-JP", "", "\n"},
    {"utf8bom.txt", "UTF-8", "\xEF\xBB\xBF", "\r"},
    {"utf16.txt", "UTF-16LE", "\xFF\xFE", "\r\n"},
};

// Line ends are changed before the conversion, while a "\n" byte is sure to be a line feed; in
// UTF-16 the byte 0A can also be half of another character. The mark is put in front of the
// converted bytes.
std::string inForm(const test::TempDir& scratch, const std::string& lfText, const Form& form)
{
    return form.mark + byIconv(scratch, replaceAll(lfText, "\n", form.lineEnd), form.iconvName);
}

TEST(ReplaceTree, EachFileBecomesItsTextReplacedInItsOwnEncodingMarkAndLineEnds)
{
    test::TempDir scratch;
    ReplaceFolder folder;
    const std::string tutor = readFile(kTutor);
    // Without a hit, replace would answer Untouched and the Written checks below could not hold.
    ASSERT_NE(tutor.find("ファイル"), std::string::npos);
    for (const Form& form : kForms)
        writeFile(folder.file(form.name), inForm(scratch, tutor, form));
    ::chmod(folder.file("sjis.txt").c_str(), 0640);
    writeFile(folder.file("nohit.h"), readFile("/usr/include/stdio.h"));
    writeFile(scratch.file("target.txt"), "ファイル\n");
    ASSERT_EQ(::symlink(scratch.file("target.txt").c_str(), folder.file("link.txt").c_str()), 0);
    const struct stat noHitBefore = statusOf(folder.file("nohit.h"));

    const RewriteOptions backup{std::string(".orig"), FileEncoding::Utf8};
    for (const Form& form : kForms) {
        // Read before the replace, since the backup must equal these bytes.
        const std::string old = readFile(folder.file(form.name));
        const RewriteOutcome outcome = folder.replace(form.name, "ファイル", "書類", backup);
        ASSERT_EQ(outcome.result, RewriteResult::Written) << form.name << ": " << outcomeText(outcome);
        // The expected bytes are made the other way round: the UTF-8 tutor is replaced first and
        // encoded after, so iconv serves as an independent check.
        EXPECT_EQ(readFile(folder.file(form.name)), inForm(scratch, replaceAll(tutor, "ファイル", "書類"), form))
            << form.name;
        EXPECT_EQ(readFile(folder.file(form.name + ".orig")), old) << form.name;
    }
    EXPECT_EQ(folder.replace("nohit.h", "ファイル", "書類", backup).result, RewriteResult::Untouched);
    // Planned through a second folder because target.txt lies outside the first; rewriteFile then
    // gets the link's name with a plan that fits its target.
    const FilePlan target = ReplaceFolder(scratch.path()).plan("target.txt", "ファイル", "書類");
    EXPECT_EQ(rewriteFile(folder.fd(), "link.txt", target.identity, target.edits, backup).result, RewriteResult::Link);

    EXPECT_EQ(statusOf(folder.file("sjis.txt")).st_mode & 07777, 0640u);
    const struct stat noHitAfter = statusOf(folder.file("nohit.h"));
    EXPECT_EQ(noHitAfter.st_ino, noHitBefore.st_ino);
    EXPECT_EQ(noHitAfter.st_mtim.tv_sec, noHitBefore.st_mtim.tv_sec);
    EXPECT_EQ(noHitAfter.st_mtim.tv_nsec, noHitBefore.st_mtim.tv_nsec);
    EXPECT_FALSE(test::fileExists(folder.file("nohit.h.orig")));
    EXPECT_EQ(readFile(scratch.file("target.txt")), "ファイル\n");
    EXPECT_FALSE(test::fileExists(folder.file("link.txt.orig")));
}

} // namespace
} // namespace merivand
