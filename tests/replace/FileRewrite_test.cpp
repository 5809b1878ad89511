/*
 * Checks on real files when rewriteFile puts a new file under the old name and when it leaves the
 * old one alone. Tests go through ReplaceFolder::replace, which plans the edits and writes them in
 * one call; those that need the two steps apart call plan and rewriteFile themselves. The outcome
 * is then held against what the disk shows: status, bytes and the names in the folder.
 */
#include "ReplaceFixture.h"

#include "support/OrdinaryUser.h"

#include <dirent.h>
#include <gtest/gtest.h>

namespace merivand {
namespace {

using test::ReplaceFolder;
using test::readFile;
using test::statusOf;
using test::writeFile;

// The names in the folder, hidden ones included.
std::vector<std::string> namesIn(const std::string& path)
{
    std::vector<std::string> names;
    DIR* directory = ::opendir(path.c_str());
    while (const dirent* entry = ::readdir(directory))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
            names.push_back(entry->d_name);
    ::closedir(directory);
    // readdir gives the names in no fixed order; sorted, they can be compared with a literal list.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileRewrite, WritesANewFileWithTheOldModeAndAccessTimeAndLeavesNothingBehind)
{
    ReplaceFolder folder;
    writeFile(folder.file("a.txt"), "one ファイル\ntwo\n");
    ::chmod(folder.file("a.txt").c_str(), 0640);
    // Access time first, then modification time. The access time is the older of the two, so on a
    // relatime mount a plain read would move it to now, and the st_atim check below would notice.
    const timespec times[2] = {{1000000, 5}, {2000000, 7}};
    ::utimensat(AT_FDCWD, folder.file("a.txt").c_str(), times, 0);
    const struct stat before = statusOf(folder.file("a.txt"));

    const RewriteOutcome outcome = folder.replace("a.txt", "ファイル", "書類", {std::string("~"), FileEncoding::Utf8});

    ASSERT_EQ(outcome.result, RewriteResult::Written) << outcomeText(outcome);
    // Taken before readFile opens the new file, since that read could itself move the access time.
    const struct stat after = statusOf(folder.file("a.txt"));
    EXPECT_EQ(readFile(folder.file("a.txt")), "one 書類\ntwo\n");
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_atim.tv_sec, before.st_atim.tv_sec);
    EXPECT_NE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    // Another inode shows that a new file took the name and the old one was not written in place.
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(readFile(folder.file("a.txt~")), "one ファイル\ntwo\n");
    EXPECT_EQ(statusOf(folder.file("a.txt~")).st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(namesIn(folder.file("")), (std::vector<std::string>{"a.txt", "a.txt~"}));
}

TEST(FileRewrite, NeverTouchesAFileWithoutAHit)
{
    ReplaceFolder folder;
    writeFile(folder.file("a.txt"), "nothing here\n");
    const struct stat before = statusOf(folder.file("a.txt"));
    EXPECT_EQ(folder.replace("a.txt", "ファイル", "書類").result, RewriteResult::Untouched);
    // Here there is a hit, but the replacement equals it, so no byte would change and the file
    // counts as untouched.
    EXPECT_EQ(folder.replace("a.txt", "here", "here").result, RewriteResult::Untouched);
    const struct stat after = statusOf(folder.file("a.txt"));
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    // A program cannot set ctime back, so it would betray even a rewrite in place that restored
    // the other times.
    EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
}

TEST(FileRewrite, RefusesALinkAndAFileOfSeveralHardLinksAndLeavesThemAsTheyWere)
{
    ReplaceFolder folder;
    writeFile(folder.file("target.txt"), "ファイル\n");
    writeFile(folder.file("linked.txt"), "ファイル\n");
    ASSERT_EQ(::symlink("target.txt", folder.file("link.txt").c_str()), 0);
    ASSERT_EQ(::link(folder.file("linked.txt").c_str(), folder.file("second.txt").c_str()), 0);
    // The link searched as the walk would search it when named: through it.
    const FilePlan viaLink = folder.plan("target.txt", "ファイル", "書類");
    // The identity is that of target.txt, the file link.txt leads to, so it is the name being a
    // link that gets this refused.
    EXPECT_EQ(rewriteFile(folder.fd(), "link.txt", viaLink.identity, viaLink.edits, {}).result, RewriteResult::Link);
    // A new file under linked.txt would leave second.txt on the old inode with the old text.
    EXPECT_EQ(folder.replace("linked.txt", "ファイル", "書類").result, RewriteResult::SeveralLinks);
    EXPECT_EQ(readFile(folder.file("target.txt")), "ファイル\n");
    EXPECT_EQ(readFile(folder.file("linked.txt")), "ファイル\n");
    EXPECT_TRUE(S_ISLNK(statusOf(folder.file("link.txt")).st_mode));
}

TEST(FileRewrite, RefusesAFileChangedSinceItWasSearched)
{
    ReplaceFolder folder;
    writeFile(folder.file("a.txt"), "ファイル\n");
    const FilePlan plan = folder.plan("a.txt", "ファイル", "書類");
    // One byte more, 14 instead of 13, so the two versions differ in size even when both writes
    // fall in the same clock tick.
    writeFile(folder.file("a.txt"), "ファイル!\n");
    EXPECT_EQ(rewriteFile(folder.fd(), "a.txt", plan.identity, plan.edits, {}).result, RewriteResult::Changed);
    EXPECT_EQ(readFile(folder.file("a.txt")), "ファイル!\n");
}

TEST(FileRewrite, RefusesAFileOfAnotherUser)
{
    // Root may write anyone's file, so the refusal in this branch cannot come from a missing
    // permission.
    if (::geteuid() == 0) {
        ReplaceFolder folder;
        writeFile(folder.file("a.txt"), "ファイル\n");
        ASSERT_EQ(::chown(folder.file("a.txt").c_str(), test::kNobody, test::kNobody), 0);
        EXPECT_EQ(folder.replace("a.txt", "ファイル", "書類").result, RewriteResult::NotYours);
        EXPECT_EQ(readFile(folder.file("a.txt")), "ファイル\n");
    } else {
        // The system's own files are root's.
        ReplaceFolder folder("/usr/share/vim/vim90/tutor");
        EXPECT_EQ(folder.replace("tutor.ja.utf-8", "ファイル", "書類").result, RewriteResult::NotYours);
    }
}

TEST(FileRewrite, LeavesAFileWhoseEncodingCannotHoldTheReplacement)
{
    ReplaceFolder folder;
    // The literal is split before the C because C is a hex digit and would be read as part of the
    // escape in front of it.
    const std::string sjis = "\x83t\x83@\x83" "C\x83\x8B\r\n"; // ファイル
    writeFile(folder.file("a.txt"), sjis);
    const RewriteOutcome outcome = folder.replace("a.txt", "ファイル", "😀");
    EXPECT_EQ(outcome.result, RewriteResult::Refused);
    EXPECT_EQ(outcome.refusal, TextRefusal::CannotHold);
    EXPECT_EQ(readFile(folder.file("a.txt")), sjis);
    EXPECT_EQ(namesIn(folder.file("")), (std::vector<std::string>{"a.txt"}));
}

} // namespace
} // namespace merivand
