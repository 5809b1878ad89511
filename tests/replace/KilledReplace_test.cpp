// A replace over many files killed with SIGKILL at three moments: each
// file is whole old or whole new, and the next run finishes the work and
// removes what the killed one left.
#include "ReplaceFixture.h"

#include "replace/LeftOvers.h"

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <sys/wait.h>

namespace merivand {
namespace {

using test::ReplaceFolder;
using test::readFile;
using test::writeFile;

constexpr int kFiles = 60;
constexpr std::size_t kFileSize = 256 * 1024;

std::string nameOf(int i)
{
    return "f" + std::to_string(1000 + i) + ".txt";
}

// A quarter of a MiB of Vim's Japanese tutor in Shift JIS, CR LF.
std::string oldText()
{
    const std::string tutor = readFile("/usr/share/vim/vim90/tutor/tutor.ja.sjis");
    std::string text;
    while (text.size() < kFileSize)
        text += tutor;
    return text;
}

// Starts replacing in every file in a child; kills it once `done` files
// are written.
void replaceAndKillAfter(const ReplaceFolder& folder, int done)
{
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(report[0]);
        for (int i = 0; i < kFiles; ++i) {
            if (folder.replace(nameOf(i), "ファイル", "書類").result == RewriteResult::Written)
                (void)!::write(report[1], "w", 1);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    char mark;
    for (int written = 0; written < done && ::read(report[0], &mark, 1) == 1;)
        ++written;
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(report[0]);
}

TEST(KilledReplace, LeavesEveryFileWholeOldOrWholeNew)
{
    ReplaceFolder folder;
    const std::string old = oldText();
    for (int i = 0; i < kFiles; ++i)
        writeFile(folder.file(nameOf(i)), old);
    const std::string replaced = replacedText(old, folder.plan(nameOf(0), "ファイル", "書類").edits,
        FileEncoding::Utf8).bytes;
    ASSERT_NE(replaced, old);

    int newFiles = 0;
    for (const int done : {1, kFiles / 2, kFiles - 5}) {
        replaceAndKillAfter(folder, done - newFiles);
        newFiles = 0;
        for (int i = 0; i < kFiles; ++i) {
            const std::string now = readFile(folder.file(nameOf(i)));
            ASSERT_TRUE(now == old || now == replaced) << nameOf(i) << " after a kill at " << done;
            newFiles += now == replaced;
        }
        EXPECT_GE(newFiles, done);
    }
    for (int i = 0; i < kFiles; ++i)
        folder.replace(nameOf(i), "ファイル", "書類");
    removeLeftOvers(folder.fd());
    std::size_t names = 0;
    DIR* directory = ::opendir(folder.file("").c_str());
    while (const dirent* entry = ::readdir(directory))
        names += std::string(entry->d_name) != "." && std::string(entry->d_name) != "..";
    ::closedir(directory);
    EXPECT_EQ(names, std::size_t{kFiles});
    for (int i = 0; i < kFiles; ++i)
        ASSERT_EQ(readFile(folder.file(nameOf(i))), replaced) << nameOf(i);
}

} // namespace
} // namespace merivand
