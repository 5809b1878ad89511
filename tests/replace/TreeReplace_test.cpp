// A replace over the files a search listed, as the desktop window makes
// it: the plan of each file, the writing of the files chosen with their
// old bytes kept, and the undo; on Vim's Japanese tutor in four encodings
// (iconv makes what each file must become), and a tree that changes or is
// swapped for a link under it.
#include "replace/LeftOvers.h"
#include "replace/TreePlan.h"
#include "replace/TreeRewrite.h"
#include "replace/UndoStore.h"

#include "support/CodePageScope.h"
#include "support/IconvText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace merivand {
namespace {

using test::byIconv;
using test::readFile;
using test::replacedAll;
using test::writeFile;

const char* const kTutor = "/usr/share/vim/vim90/tutor/tutor.ja.utf-8";

struct Form {
    std::string name;
    std::string iconvName;
    std::string mark;
    std::string lineEnd;
};

// Two of the names lie in sub, so a run over these files covers more than the top folder.
const Form kForms[] = {
    {"sjis.txt", "SHIFT_JIS", "", "\r\n"},
    {"sub/euc.txt", "EUC-JP", "", "\n"},
    {"sub/utf8bom.txt", "UTF-8", "\xEF\xBB\xBF", "\r"},
    {"utf16.txt", "UTF-16LE", "\xFF\xFE", "\r\n"},
};

// Looks at a link itself, not at its target; the status stays zeroed when lstat fails.
struct stat statusOf(const std::string& path)
{
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status;
}

// The name a process that is gone gave its temporary.
std::string nameOfAGoneProcess(const std::string& name)
{
    // The child makes the name and is reaped before the name is returned, so no running process
    // owns it. A name made in the test itself would count as that of a live run.
    int pipeFds[2];
    EXPECT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const std::string temporary = temporaryNameFor(name);
        (void)!::write(pipeFds[1], temporary.data(), temporary.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    char buffer[256];
    // The write end is closed first, so a child that wrote nothing ends this read with 0; a failed
    // read, -1, becomes an empty name below.
    const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
    ::close(pipeFds[0]);
    ::waitpid(child, nullptr, 0);
    return std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
}

// Shares one tree between the steps of a replace. plan opens the tree and keeps the handle in
// root; write goes through that same root and stores the old bytes in undo, from which undoTree
// puts them back. So a test calls plan, or sets root itself, before write, and can change the tree
// between any two steps.
class TreeReplaceTest : public ::testing::Test {
protected:
    // Two of kForms and several tests write into sub, so it has to exist before they run.
    void SetUp() override { ASSERT_EQ(::mkdir(tree.file("sub").c_str(), 0700), 0); }

    std::string inForm(const std::string& lfText, const Form& form) const
    {
        // Line ends are changed while the text is still UTF-8, so that they are encoded with it;
        // the mark is already in its final bytes and goes in front unconverted.
        return form.mark + byIconv(scratch, replacedAll(lfText, "\n", form.lineEnd), form.iconvName);
    }

    // Opens the tree anew on each call, so root is the handle of the latest plan. The result has
    // an entry for each name in `files`, in the same order, also for those that will not be
    // written.
    std::vector<PlannedFile> plan(const std::vector<std::string>& files, const std::string& from, const std::string& to,
                                  bool regex = false)
    {
        root = OpenDirectory::open(tree.path());
        TreeReplace replace{from, true, {}, to};
        replace.rules.regex = regex;
        return planTree(root, files, replace, noStop, {});
    }

    // Writes what a user who ticked every writable file would get. Files with another verdict are
    // left out here, so they do not appear in the result's files either.
    TreeRewrite write(const std::vector<PlannedFile>& planned)
    {
        // These point into `planned`, which therefore has to outlive the call to rewriteTree.
        std::vector<const PlannedFile*> chosen;
        for (const PlannedFile& file : planned)
            if (file.writable())
                chosen.push_back(&file);
        return rewriteTree(root, chosen, *undo, noStop, {});
    }

    test::CodePageScope codePage{CodePage::Utf8};
    // scratch takes iconv's files and link targets, state the undo store, so neither adds a name
    // to the tree being replaced.
    test::TempDir tree, scratch, state;
    std::shared_ptr<const OpenDirectory> root;
    // Declared after state, whose path it needs. The store makes the missing folders of that path
    // itself.
    std::unique_ptr<UndoStore> undo = UndoStore::open(state.file("merivand/undo"));
    // The stop flag the tree functions take; being const and false, it lets each run go to its
    // end.
    const std::atomic<bool> noStop = false;
};

TEST_F(TreeReplaceTest, EachFileIsWrittenInItsOwnEncodingAndTheUndoPutsBackItsBytes)
{
    const std::string tutor = readFile(kTutor);
    // `old` keeps the encoded bytes of each file, by the same index as `files`, for the comparison
    // after the undo.
    std::vector<std::string> files, old;
    for (const Form& form : kForms) {
        writeFile(tree.file(form.name), inForm(tutor, form));
        files.push_back(form.name);
        old.push_back(readFile(tree.file(form.name)));
    }
    ::chmod(tree.file("sjis.txt").c_str(), 0640);

    const std::vector<PlannedFile> planned = plan(files, "ファイル", "書類");
    ASSERT_EQ(planned.size(), 4u);
    for (const PlannedFile& file : planned) {
        EXPECT_TRUE(file.writable()) << file.file << ": " << outcomeText(file.verdict);
        // As many replacements as the tutor has, in every encoding.
        std::size_t count = 0;
        // Going on one byte after a hit counts the same as going on behind it, since ファイル cannot
        // overlap itself.
        for (std::size_t at = tutor.find("ファイル"); at != std::string::npos; at = tutor.find("ファイル", at + 1))
            ++count;
        EXPECT_EQ(file.replacements(), count) << file.file;
    }
    const TreeRewrite done = write(planned);
    EXPECT_EQ(done.written(), 4u);
    // Replaced in UTF-8 and encoded afterwards, so the expected bytes do not depend on the code
    // under test.
    const std::string replaced = replacedAll(tutor, "ファイル", "書類");
    for (const Form& form : kForms)
        EXPECT_EQ(readFile(tree.file(form.name)), inForm(replaced, form)) << form.name;
    EXPECT_EQ(statusOf(tree.file("sjis.txt")).st_mode & 07777, 0640u);

    // Works from the record of the replace and the stored bytes; the plan is no longer needed.
    const std::vector<RewrittenFile> undone = undoTree(done, *undo, noStop, {});
    ASSERT_EQ(undone.size(), 4u);
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(undone[i].outcome.result, RewriteResult::Written) << files[i] << ": " << outcomeText(undone[i].outcome);
        EXPECT_EQ(readFile(tree.file(files[i])), old[i]) << files[i];
    }
    // The mode has now come through two changes of file, the replace and the undo.
    EXPECT_EQ(statusOf(tree.file("sjis.txt")).st_mode & 07777, 0640u);
}

// One file for each reason to refuse, planned in a single run, so a file that cannot be written
// must not keep the others from their verdicts. The replacement is an emoji, which UTF-8 can hold
// and Shift JIS cannot.
TEST_F(TreeReplaceTest, ThePlanSaysWhatWillNotBeWrittenAndWhy)
{
    writeFile(tree.file("sjis.txt"), "\x83t\x83@\x83" "C\x83\x8B\r\n"); // ファイル in Shift JIS
    writeFile(tree.file("utf8.txt"), "ファイル\n");
    writeFile(tree.file("gone.txt"), "nothing here\n");
    writeFile(scratch.file("target.txt"), "ファイル\n");
    ASSERT_EQ(::symlink(scratch.file("target.txt").c_str(), tree.file("link.txt").c_str()), 0);
    writeFile(tree.file("two.txt"), "ファイル\n");
    // This gives two.txt a second name, and with it the verdict SeveralLinks.
    ASSERT_EQ(::link(tree.file("two.txt").c_str(), tree.file("sub/two.txt").c_str()), 0);
    // The word takes 12 bytes and the line end 1, so a length of 14 includes one zero byte, enough
    // to make the file binary. Without the length the string would end before it.
    writeFile(tree.file("binary.txt"), std::string("ファイル\n\0\0", 14));

    struct Case {
        std::string file;
        RewriteResult result;
        TextRefusal refusal;
    };
    // utf8.txt is the one file here that can be written. A missing file and a path that climbs out
    // with ".." both come back as Failed instead of dropping out of the list.
    const Case cases[] = {
        {"sjis.txt", RewriteResult::Refused, TextRefusal::CannotHold},
        {"utf8.txt", RewriteResult::Written, TextRefusal::None},
        {"gone.txt", RewriteResult::Untouched, TextRefusal::None},
        {"link.txt", RewriteResult::Link, TextRefusal::None},
        {"two.txt", RewriteResult::SeveralLinks, TextRefusal::None},
        {"binary.txt", RewriteResult::Refused, TextRefusal::Binary},
        {"missing.txt", RewriteResult::Failed, TextRefusal::None},
        {"../utf8.txt", RewriteResult::Failed, TextRefusal::None},
    };
    std::vector<std::string> files;
    for (const Case& c : cases)
        files.push_back(c.file);
    const std::vector<PlannedFile> planned = plan(files, "ファイル", "😀");
    // Checked first, because the loop pairs plans and cases by index.
    ASSERT_EQ(planned.size(), std::size(cases));
    for (std::size_t i = 0; i < planned.size(); ++i) {
        EXPECT_EQ(planned[i].verdict.result, cases[i].result) << cases[i].file << ": " << outcomeText(planned[i].verdict);
        EXPECT_EQ(planned[i].verdict.refusal, cases[i].refusal) << cases[i].file;
    }
    const std::string sjis = readFile(tree.file("sjis.txt"));
    // write skips the refused files, so the count is that of utf8.txt alone, and the checks after
    // it show the others' bytes unchanged.
    EXPECT_EQ(write(planned).written(), 1u);
    EXPECT_EQ(readFile(tree.file("utf8.txt")), "😀\n");
    EXPECT_EQ(readFile(tree.file("sjis.txt")), sjis);
    EXPECT_EQ(readFile(scratch.file("target.txt")), "ファイル\n");
}

TEST_F(TreeReplaceTest, AFileChangedAfterThePlanIsNotWrittenNorOneChangedAfterTheReplaceUndone)
{
    writeFile(tree.file("a.txt"), "one ファイル\n");
    writeFile(tree.file("b.txt"), "two ファイル\n");
    const std::vector<PlannedFile> planned = plan({"a.txt", "b.txt"}, "ファイル", "書類");
    // The word is still there and would still match, so it is the change of the file and not a
    // lost hit that must stop the write.
    writeFile(tree.file("a.txt"), "one ファイル, changed\n");
    const TreeRewrite done = write(planned);
    // Both files were writable when planned, so both were tried and both have an entry.
    ASSERT_EQ(done.files.size(), 2u);
    EXPECT_EQ(done.files[0].outcome.result, RewriteResult::Changed);
    // `after` is empty for a file that was not written: there is no new state for an undo to
    // compare with.
    EXPECT_FALSE(done.files[0].after);
    EXPECT_EQ(readFile(tree.file("a.txt")), "one ファイル, changed\n");
    EXPECT_EQ(readFile(tree.file("b.txt")), "two 書類\n");

    // Written after the replace: its undo would lose that.
    writeFile(tree.file("b.txt"), "two 書類, and more\n");
    const std::vector<RewrittenFile> undone = undoTree(done, *undo, noStop, {});
    // a.txt was not written and has nothing to undo, so b.txt is the one entry.
    ASSERT_EQ(undone.size(), 1u);
    EXPECT_EQ(undone[0].outcome.result, RewriteResult::Changed);
    EXPECT_EQ(readFile(tree.file("b.txt")), "two 書類, and more\n");
}

TEST_F(TreeReplaceTest, AFileChangedSinceTheSearchStartedIsNotPlanned)
{
    writeFile(tree.file("a.txt"), "ファイル a\n");
    writeFile(tree.file("b.txt"), "ファイル b\n");
    // The search starts once the clock has passed the files' last change.
    const timespec written = statusOf(tree.file("b.txt")).st_ctim;
    timespec searched = searchMoment();
    // An equal time does not count as passed: at 10 s 500 ns for both, the loop asks again, and at
    // 10 s 501 ns it ends. File times can move in coarser steps than the calls here, so several
    // rounds may be needed.
    while (searched.tv_sec < written.tv_sec || (searched.tv_sec == written.tv_sec && searched.tv_nsec <= written.tv_nsec))
        searched = searchMoment();
    writeFile(tree.file("b.txt"), "ファイル b, changed\n");
    root = OpenDirectory::open(tree.path());
    // Built by hand because the fixture's plan leaves out the last field, the moment of the
    // search.
    TreeReplace replace{"ファイル", true, {}, "書類", searched};
    const std::vector<PlannedFile> planned = planTree(root, {"a.txt", "b.txt"}, replace, noStop, {});
    ASSERT_EQ(planned.size(), 2u);
    EXPECT_EQ(planned[0].verdict.result, RewriteResult::Written) << outcomeText(planned[0].verdict);
    // The new text still has the word, so without the moment this file would have been planned
    // like a.txt.
    EXPECT_EQ(planned[1].verdict.result, RewriteResult::Changed) << outcomeText(planned[1].verdict);
    EXPECT_EQ(write(planned).written(), 1u);
    EXPECT_EQ(readFile(tree.file("b.txt")), "ファイル b, changed\n");
}

TEST_F(TreeReplaceTest, AFolderSwappedForALinkAfterThePlanLeadsNowhere)
{
    // It holds a file of the same name and bytes, so a write that followed the link would find
    // just what it looks for.
    const test::TempDir elsewhere;
    writeFile(tree.file("sub/a.txt"), "ファイル\n");
    writeFile(elsewhere.file("a.txt"), "ファイル\n");
    const std::vector<PlannedFile> planned = plan({"sub/a.txt"}, "ファイル", "書類");
    ASSERT_TRUE(planned[0].writable());
    ASSERT_EQ(::rename(tree.file("sub").c_str(), tree.file("old").c_str()), 0);
    ASSERT_EQ(::symlink(elsewhere.path().c_str(), tree.file("sub").c_str()), 0);
    const TreeRewrite done = write(planned);
    EXPECT_EQ(done.written(), 0u);
    EXPECT_EQ(readFile(elsewhere.file("a.txt")), "ファイル\n");
    // The planned file was not written under its folder's new name either.
    EXPECT_EQ(readFile(tree.file("old/a.txt")), "ファイル\n");
}

TEST_F(TreeReplaceTest, APatternsGroupsGoIntoTheReplacementAsSedPutsThem)
{
    // The first line has two hits and must become "mail example at abc and test at xyz"; the
    // second has none.
    writeFile(tree.file("a.txt"), "mail abc@example and xyz@test\nnone\n");
    // The doubled backslashes reach sed as \2 and \1, its names for the groups that the plan below
    // calls $2 and $1.
    const std::string sed = "sed -E 's/([a-z]+)@([a-z]+)/\\2 at \\1/g' '" + tree.file("a.txt") + "' > '"
        + scratch.file("sed.txt") + "'";
    ASSERT_EQ(std::system(sed.c_str()), 0);
    const std::vector<PlannedFile> numbered = plan({"a.txt"}, "([a-z]+)@([a-z]+)", "$2 at $1", true);
    // Planned before anything is written, so both patterns see the same old text. The second plan
    // replaces root with a new handle on the same folder.
    const std::vector<PlannedFile> named = plan({"a.txt"}, "(?<user>[a-z]+)@(?<host>[a-z]+)", "${host} at ${user}", true);
    ASSERT_EQ(numbered[0].plan.lines.size(), 1u);
    // `after` is the whole line without its line end, so the rest of the file is added before
    // comparing with sed's output.
    EXPECT_EQ(numbered[0].plan.lines[0].after + "\nnone\n", readFile(scratch.file("sed.txt")));
    EXPECT_EQ(named[0].plan.lines[0].after, numbered[0].plan.lines[0].after);
    EXPECT_EQ(write(numbered).written(), 1u);
    EXPECT_EQ(readFile(tree.file("a.txt")), readFile(scratch.file("sed.txt")));
}

TEST_F(TreeReplaceTest, LeftOversOfAKilledRunGoFromEachFolderWrittenIn)
{
    ASSERT_EQ(::mkdir(tree.file("other").c_str(), 0700), 0);
    std::vector<std::string> files, leftOvers;
    // Each prefix gets two files and one leftover, so leftOvers[0], [1] and [2] belong to the top,
    // sub and other.
    for (const std::string folder : {"", "sub/", "other/"}) {
        writeFile(tree.file(folder + "a.txt"), "ファイル\n");
        writeFile(tree.file(folder + "b.txt"), "ファイル\n");
        leftOvers.push_back(folder + nameOfAGoneProcess("a.txt"));
        writeFile(tree.file(leftOvers.back()), "half");
        // The files in other are left out of the replace, so that folder is not written in.
        if (folder != "other/")
            files.insert(files.end(), {folder + "a.txt", folder + "b.txt"});
    }
    const TreeRewrite done = write(plan(files, "ファイル", "書類"));
    EXPECT_EQ(done.written(), 4u);
    // access fails once the name is gone, so a result other than 0 means the leftover was removed.
    EXPECT_NE(::access(tree.file(leftOvers[0]).c_str(), F_OK), 0);
    EXPECT_NE(::access(tree.file(leftOvers[1]).c_str(), F_OK), 0);
    EXPECT_EQ(readFile(tree.file(leftOvers[2])), "half") << "a folder not written in was cleaned";
    // The undo cleans the same way.
    writeFile(tree.file(leftOvers[0]), "half");
    EXPECT_EQ(undoTree(done, *undo, noStop, {}).size(), 4u);
    EXPECT_NE(::access(tree.file(leftOvers[0]).c_str(), F_OK), 0);
    EXPECT_EQ(readFile(tree.file("a.txt")), "ファイル\n");
}

TEST(UndoStoreTest, KeepsTheOldBytesForTheUserAloneWhateverTheUmask)
{
    test::TempDir state;
    // With a umask of 0 the kernel takes nothing away from the modes asked for, so the checks
    // below see what the store itself set.
    const mode_t mask = ::umask(0);
    std::unique_ptr<UndoStore> undo = UndoStore::open(state.file("merivand/undo"));
    ASSERT_TRUE(undo);
    // The 9 bytes include the zero in the middle, which must survive being stored and read back.
    ASSERT_TRUE(undo->keep(3, std::string("old\0bytes", 9)));
    ::umask(mask);
    EXPECT_EQ(statusOf(state.file("merivand")).st_mode & 0777, 0700u);
    EXPECT_EQ(statusOf(state.file("merivand/undo")).st_mode & 0777, 0700u);
    EXPECT_EQ(statusOf(state.file("merivand/undo/3.old")).st_mode & 0777, 0600u);
    EXPECT_EQ(undo->read(3), std::string("old\0bytes", 9));
    // A number that was not kept reads as empty, not as empty bytes.
    EXPECT_FALSE(undo->read(4));
    // A file the store did not make; clear must remove 3.old and leave this one.
    writeFile(state.file("merivand/undo/notes"), "mine");
    undo->clear();
    EXPECT_FALSE(undo->read(3));
    EXPECT_EQ(readFile(state.file("merivand/undo/notes")), "mine");
}

TEST(UndoStoreTest, RefusesAFolderThatIsALink)
{
    test::TempDir state, elsewhere;
    // The link leads to a folder that exists, so it is the link itself and not a missing target
    // that makes open return null.
    ASSERT_EQ(::symlink(elsewhere.path().c_str(), state.file("undo").c_str()), 0);
    EXPECT_FALSE(UndoStore::open(state.file("undo")));
}

} // namespace
} // namespace merivand
