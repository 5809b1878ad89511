// merivand-grep --in-place over many files killed with SIGKILL at three
// moments: every file is whole old or whole new, and a run after it
// finishes the work and removes the temporaries the killed one left.
#include "ToolRun.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace merivand {
namespace {

using test::readFile;
using test::writeFile;

constexpr int kFiles = 60;
constexpr std::size_t kFileSize = 256 * 1024;

std::string nameOf(int i)
{
    return "f" + std::to_string(1000 + i) + ".txt";
}

std::string repeatedTo(const std::string& text, std::size_t size)
{
    std::string out;
    while (out.size() < size)
        out += text;
    return out;
}

// How many of the files no longer have the inode they had.
int filesReplaced(const test::TempDir& dir, const std::vector<ino_t>& inodes)
{
    int replaced = 0;
    for (int i = 0; i < kFiles; ++i) {
        struct stat status {};
        replaced += ::stat(dir.file(nameOf(i)).c_str(), &status) == 0 && status.st_ino != inodes[i];
    }
    return replaced;
}

// Runs merivand-grep --in-place in `dir` and kills it once `done` files
// are written (or it ends).
void replaceAndKillAfter(const test::TempDir& dir, const std::vector<ino_t>& inodes, int done)
{
    const std::string program = test::grepProgram();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::chdir(dir.path().c_str()) != 0)
            ::_exit(127);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl(program.c_str(), program.c_str(), "--threads", "1", "ファイル", "--replace", "書類", "--in-place",
            ".", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    while (filesReplaced(dir, inodes) < done && ::waitpid(child, &status, WNOHANG) == 0)
        ::usleep(200);
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
}

TEST(GrepReplaceKilled, LeavesEveryFileWholeOldOrWholeNew)
{
    test::TempDir dir;
    const std::string tutor = readFile("/usr/share/vim/vim90/tutor/tutor.ja.utf-8");
    std::string replacedTutor = tutor;
    for (std::size_t at = replacedTutor.find("ファイル"); at != std::string::npos; at = replacedTutor.find("ファイル", at))
        replacedTutor.replace(at, std::string("ファイル").size(), "書類");
    const std::string old = repeatedTo(tutor, kFileSize);
    const std::string replaced = repeatedTo(replacedTutor, old.size() / tutor.size() * replacedTutor.size());
    std::vector<ino_t> inodes;
    for (int i = 0; i < kFiles; ++i) {
        writeFile(dir.file(nameOf(i)), old);
        struct stat status {};
        ::stat(dir.file(nameOf(i)).c_str(), &status);
        inodes.push_back(status.st_ino);
    }

    for (const int done : {1, kFiles / 2, kFiles - 3}) {
        replaceAndKillAfter(dir, inodes, done);
        for (int i = 0; i < kFiles; ++i) {
            const std::string now = readFile(dir.file(nameOf(i)));
            ASSERT_TRUE(now == old || now == replaced) << nameOf(i) << " after a kill at " << done;
        }
    }
    const test::ToolResult last = test::runTool({test::grepProgram(), "ファイル", "--replace", "書類", "--in-place", "."},
        dir.path());
    EXPECT_LE(last.status, 1) << last.err;
    std::vector<std::string> names;
    DIR* directory = ::opendir(dir.path().c_str());
    while (const dirent* entry = ::readdir(directory))
        if (entry->d_name[0] == '.' && std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
            names.push_back(entry->d_name);
    ::closedir(directory);
    EXPECT_EQ(names, std::vector<std::string>{});
    for (int i = 0; i < kFiles; ++i)
        ASSERT_EQ(readFile(dir.file(nameOf(i))), replaced) << nameOf(i);
}

} // namespace
} // namespace merivand
