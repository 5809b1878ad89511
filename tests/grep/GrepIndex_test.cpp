#include "ToolRun.h"

#include "support/EncodedText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace merivand {
namespace {

namespace fs = std::filesystem;
using test::grepProgram;
using test::runTool;

// The output of merivand-grep with `arguments` in `directory`, with the
// index (kept in `cache`) or without; the times of --json left out.
test::ToolResult grepWith(const std::string& directory, const std::string& cache, bool index,
    std::vector<std::string> arguments)
{
    std::vector<std::string> argv{"/usr/bin/env", "XDG_CACHE_HOME=" + cache, grepProgram()};
    if (index)
        argv.push_back("--index");
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    test::ToolResult result = runTool(argv, directory);
    static const std::regex kTimes("\"(elapsed_total|elapsed)\":\\{[^}]*\\}");
    result.out = std::regex_replace(result.out, kTimes, "");
    return result;
}

void rewriteKeepingTime(const std::string& file, char from, char to)
{
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    std::string bytes = test::readFile(file);
    for (char& byte : bytes)
        if (byte == from)
            byte = to;
    const int fd = ::open(file.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);
}

// --index gives the output of a search without it, byte for byte (lines,
// counts, names, JSON with its statistics), on the first search that makes
// the index, on the next that uses it, and after the tree changed; the
// index lies in the cache folder, the user's alone.
TEST(GrepIndex, TheOutputIsTheSameWithTheIndexBeforeAndAfterEdits)
{
    test::TempDir dir;
    const std::string cache = dir.file("cache");
    fs::create_directories(dir.file("t/sub"));
    for (int i = 0; i < 20; ++i)
        test::writeFile(dir.file("t/f" + std::to_string(i) + ".txt"), "lorem ipsum " + std::to_string(i) + "\n");
    test::writeFile(dir.file("t/sub/hit.txt"), "a needle\nNeedle twice needle\n");
    test::writeFile(dir.file("t/sub/sjis.txt"), test::encoded("ファイルの needle\n", FileEncoding::ShiftJis));
    test::writeFile(dir.file("t/sub/wide.txt"), test::encoded("needle in UTF-16\n", FileEncoding::Utf16Le));
    test::writeFile(dir.file("t/bin.dat"), std::string("\0needle\n", 8));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    const std::vector<std::vector<std::string>> searches{{"-F", "needle", "t"}, {"-i", "NEEDLE", "t"},
        {"-c", "ipsum 1", "t"}, {"-l", "needle", "t"}, {"--json", "ne+dle", "t"}, {"ファイル", "t"},
        {"-F", "lorem", "t/sub", "t/f3.txt"}};
    const auto expectSame = [&](const char* when) {
        for (const std::vector<std::string>& search : searches) {
            SCOPED_TRACE(std::string(when) + " " + search[search.size() - 2]);
            const test::ToolResult without = grepWith(dir.path(), cache, false, search);
            const test::ToolResult with = grepWith(dir.path(), cache, true, search);
            EXPECT_EQ(with.status, without.status);
            EXPECT_EQ(with.out, without.out);
            EXPECT_EQ(with.err, without.err);
        }
    };
    expectSame("made");
    expectSame("used");
    ASSERT_TRUE(fs::is_directory(cache + "/merivand/index"));
    EXPECT_FALSE(fs::is_empty(cache + "/merivand/index"));
    struct stat status {};
    ASSERT_EQ(::stat((cache + "/merivand/index").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    test::writeFile(dir.file("t/f5.txt"), "lorem needle 5\n");
    test::writeFile(dir.file("t/new.txt"), "ipsum 1 needle\n");
    fs::remove(dir.file("t/sub/hit.txt"));
    rewriteKeepingTime(dir.file("t/f7.txt"), 'l', 'n'); // "norem": no longer lorem
    rewriteKeepingTime(dir.file("t/f8.txt"), 'i', 'I');
    expectSame("edited");
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    expectSame("settled");
}

} // namespace
} // namespace merivand
