// merivand-grep --in-place over 600 files of 1 MiB killed with SIGKILL at
// three moments: every file is whole old or whole new, nothing but the
// files is in sight, and a run after it finishes the work and removes the
// hidden temporaries the killed ones left.
#include "ToolRun.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <utility>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace merivand {
namespace {

using test::readFile;
using test::writeFile;

constexpr int kFiles = 600;
constexpr std::size_t kFileSize = 1 << 20;

std::string nameOf(int i)
{
    return "f" + std::to_string(1000 + i) + ".txt";
}

// The bytes of the file at `path`, read in one go (the files are many and
// large).
std::string bytesOf(const std::string& path)
{
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        if (fd >= 0)
            ::close(fd);
        return bytes;
    }
    bytes.resize(static_cast<std::size_t>(status.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(got);
    return bytes;
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at) + "\n");
        at = end + 1;
    }
    return lines;
}

// File `i`: lines of Vim's Japanese tutor in an order of its own (from the
// seed i), a MiB of them, so that no two files are alike.
std::string oldFile(const std::vector<std::string>& tutor, int i)
{
    std::mt19937 random(static_cast<unsigned>(i));
    std::uniform_int_distribution<std::size_t> pick(0, tutor.size() - 1);
    std::string text = "ファイル " + std::to_string(i) + "\n";
    while (text.size() < kFileSize)
        text += tutor[pick(random)];
    return text;
}

std::string replaced(const std::string& text)
{
    const std::string_view from = "ファイル", to = "書類";
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    while (const void* found = ::memmem(text.data() + copied, text.size() - copied, from.data(), from.size())) {
        const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
        out.append(text, copied, at - copied).append(to);
        copied = at + from.size();
    }
    return out.append(text, copied);
}

// The names in the folder, hidden ones apart.
void namesIn(const test::TempDir& dir, std::vector<std::string>& shown, std::vector<std::string>& hidden)
{
    shown.clear();
    hidden.clear();
    DIR* directory = ::opendir(dir.path().c_str());
    while (const dirent* entry = ::readdir(directory)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            (name[0] == '.' ? hidden : shown).push_back(name);
    }
    ::closedir(directory);
    std::sort(shown.begin(), shown.end());
}

// A file as it was written: a replace gives it another inode, a write in
// place another mtime.
struct Written {
    ino_t inode;
    timespec mtime;
};

Written writtenOf(const std::string& path)
{
    struct stat status {};
    ::stat(path.c_str(), &status);
    return {status.st_ino, status.st_mtim};
}

// How many of the files are no longer as they were written.
int filesReplaced(const test::TempDir& dir, const std::vector<Written>& written)
{
    int count = 0;
    for (int i = 0; i < kFiles; ++i) {
        const Written now = writtenOf(dir.file(nameOf(i)));
        count += now.inode != written[i].inode || now.mtime.tv_sec != written[i].mtime.tv_sec
            || now.mtime.tv_nsec != written[i].mtime.tv_nsec;
    }
    return count;
}

// Runs merivand-grep --in-place in `dir` on its threads and kills it once
// `done` files are written (or it ends).
void replaceAndKillAfter(const test::TempDir& dir, const std::vector<Written>& written, int done)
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
        ::execl(program.c_str(), program.c_str(), "--threads", "4", "ファイル", "--replace", "書類", "--in-place", ".",
            static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    while (filesReplaced(dir, written) < done && ::waitpid(child, &status, WNOHANG) == 0)
        ::usleep(1000);
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
}

// What a file's bytes are known by: their size and hash.
using Print = std::pair<std::size_t, std::size_t>;

Print printOf(const std::string& bytes)
{
    return {bytes.size(), std::hash<std::string>{}(bytes)};
}

TEST(GrepReplaceKilled, LeavesEveryFileWholeOldOrWholeNew)
{
    test::TempDir dir;
    const std::vector<std::string> tutor = linesOf(readFile("/usr/share/vim/vim90/tutor/tutor.ja.utf-8"));
    std::vector<std::string> names;
    std::vector<Written> written;
    std::vector<Print> olds, news;
    for (int i = 0; i < kFiles; ++i) {
        const std::string old = oldFile(tutor, i);
        names.push_back(nameOf(i));
        writeFile(dir.file(nameOf(i)), old);
        olds.push_back(printOf(old));
        news.push_back(printOf(replaced(old)));
        ASSERT_NE(olds.back(), news.back());
        written.push_back(writtenOf(dir.file(nameOf(i))));
    }

    std::vector<std::string> shown, hidden;
    for (const int done : {1, kFiles / 2, kFiles - 10}) {
        replaceAndKillAfter(dir, written, done);
        int newFiles = 0;
        for (int i = 0; i < kFiles; ++i) {
            const Print now = printOf(bytesOf(dir.file(nameOf(i))));
            ASSERT_TRUE(now == olds[i] || now == news[i]) << nameOf(i) << " after a kill at " << done;
            newFiles += now == news[i];
        }
        EXPECT_GE(newFiles, done);
        namesIn(dir, shown, hidden);
        EXPECT_EQ(shown, names) << "after a kill at " << done;
    }
    const test::ToolResult last = test::runTool({test::grepProgram(), "ファイル", "--replace", "書類", "--in-place", "."},
        dir.path());
    EXPECT_LE(last.status, 1) << last.err;
    namesIn(dir, shown, hidden);
    EXPECT_EQ(shown, names);
    EXPECT_EQ(hidden, std::vector<std::string>{});
    for (int i = 0; i < kFiles; ++i)
        ASSERT_TRUE(bytesOf(dir.file(nameOf(i))) == replaced(oldFile(tutor, i))) << nameOf(i);
}

} // namespace
} // namespace merivand
