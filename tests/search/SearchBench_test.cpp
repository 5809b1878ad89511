#include "support/DebianSamples.h"
#include "support/TempDir.h"

#include "index/TreeIndex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace merivand {
namespace {

using test::TempDir;
using test::readFile;
using test::writeFile;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program `all[0]` with its arguments, its output in files of
// `dir`.
Outcome runProgram(const TempDir& dir, std::vector<std::string> all)
{
    const std::string outPath = dir.file("stdout");
    const std::string errPath = dir.file("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    Outcome outcome;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            outcome.status = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    outcome.out = readFile(outPath);
    outcome.err = readFile(errPath);
    return outcome;
}

// Runs search-bench with `arguments`, its output in files of `dir`.
Outcome runBench(const TempDir& dir, const std::vector<std::string>& arguments)
{
    std::vector<std::string> all{SEARCH_BENCH_PATH};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return runProgram(dir, all);
}

// The tool runs the program's own search run: the two files get exactly
// what DataFile and JointFile would hold.
TEST(SearchBench, WritesTheHitsAsTheRunWritesTheWorkFiles)
{
    TempDir dir;
    const std::string docs = dir.file("docs");
    ::mkdir(docs.c_str(), 0700);
    writeFile(docs + "/b.txt", "x\r\nFind me\r\n");
    writeFile(docs + "/a.txt", "find\r\nno\r\nfind find\r\n");
    writeFile(docs + "/c.txt", "nothing\r\n");
    struct {
        std::vector<std::string> mode;
        std::string data;
        std::string joint;
        std::string line;
    } cases[] = {
        {{}, "find\r\nfind find\r\nFind me\r\n", docs + "/a.txt,1\r\n" + docs + "/a.txt,3\r\n" + docs + "/b.txt,2\r\n",
            "hits 3 files 3 seconds "},
        {{"--case"}, "find\r\nfind find\r\n", docs + "/a.txt,1\r\n" + docs + "/a.txt,3\r\n", "hits 2 files 3 seconds "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> arguments{docs, "find", "--data", dir.file("data.txt"), "--joint", dir.file("joint.txt")};
        arguments.insert(arguments.end(), c.mode.begin(), c.mode.end());
        Outcome outcome = runBench(dir, arguments);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out.rfind(c.line, 0), 0u) << outcome.out;
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(readFile(dir.file("data.txt")), c.data);
        EXPECT_EQ(readFile(dir.file("joint.txt")), c.joint);
    }
}

TEST(SearchBench, DetectEncodingAndSkipBinaryAreTheRunsKeys)
{
    TempDir dir;
    const std::string docs = dir.file("docs");
    ::mkdir(docs.c_str(), 0700);
    writeFile(docs + "/a.bin", std::string("\0\0find\r\n", 8));
    writeFile(docs + "/b.txt", std::string("\xFF\xFE" "f\0i\0n\0d\0\r\0\n\0", 14)); // UTF-16 LE
    const std::string binaryHit = docs + "/a.bin,1\r\n";
    const std::string utf16Hit = docs + "/b.txt,1\r\n";
    struct {
        std::vector<std::string> mode;
        std::string joint;
    } cases[] = {
        {{}, binaryHit},
        {{"--detect-encoding"}, binaryHit + utf16Hit},
        {{"--skip-binary"}, ""},
        {{"--detect-encoding", "--skip-binary"}, utf16Hit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.joint);
        std::vector<std::string> arguments{docs, "find", "--data", dir.file("data.txt"), "--joint", dir.file("joint.txt")};
        arguments.insert(arguments.end(), c.mode.begin(), c.mode.end());
        Outcome outcome = runBench(dir, arguments);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(readFile(dir.file("joint.txt")), c.joint);
    }
}

// With --index the first run leaves the tree's index in the folder, and
// every run writes what the run without it writes, before and after an
// edit.
TEST(SearchBench, TheIndexGivesTheHitsOfTheRunWithoutIt)
{
    TempDir dir;
    const std::string docs = dir.file("docs");
    ::mkdir(docs.c_str(), 0700);
    writeFile(docs + "/a.txt", "find\r\nno\r\n");
    writeFile(docs + "/b.txt", "nothing\r\n");
    writeFile(docs + "/c.txt", "a finder\r\n");
    // A file changed just before it is read is not kept in the index.
    std::this_thread::sleep_for(std::chrono::nanoseconds(2 * TreeIndex::kRacyNanoseconds));
    const auto files = [&](bool indexed) {
        std::vector<std::string> arguments{docs, "find", "--data", dir.file("data.txt"), "--joint", dir.file("joint.txt")};
        if (indexed)
            arguments.insert(arguments.end(), {"--index", dir.file("index")});
        EXPECT_EQ(runBench(dir, arguments).status, 0);
        return readFile(dir.file("data.txt")) + "|" + readFile(dir.file("joint.txt"));
    };
    for (int edit = 0; edit < 2; ++edit) {
        SCOPED_TRACE(edit);
        const std::string without = files(false);
        EXPECT_EQ(files(true), without);
        EXPECT_EQ(files(true), without);
        writeFile(docs + "/b.txt", "now find\r\n");
    }
    std::size_t indexFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.file("index")))
        indexFiles += entry.path().extension() == ".idx";
    EXPECT_EQ(indexFiles, 1u);
}

// A device as DATA keeps nothing to count back: /dev/full reads zeros
// without end, and /dev/null reads nothing whatever was written.  The hits
// are not counted then, and the tool ends.
TEST(SearchBench, ADeviceAsDataEndsWithHitsUncounted)
{
    TempDir dir;
    const std::string docs = dir.file("docs");
    ::mkdir(docs.c_str(), 0700);
    writeFile(docs + "/a.txt", "find\r\n");
    struct {
        const char* data;
        const char* searchString;
    } cases[] = {
        {"/dev/full", "absent"},
        {"/dev/null", "absent"},
        {"/dev/null", "find"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.data) + " " + c.searchString);
        Outcome outcome = runBench(dir, {docs, c.searchString, "--data", c.data, "--joint", dir.file("joint.txt")});
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out.rfind("hits - files 1 seconds ", 0), 0u) << outcome.out;
        EXPECT_EQ(outcome.err, "");
    }
}

// STRING is text, put into the code page as the search box's text is: in
// Shift JIS a Japanese string finds its Shift JIS line, and one that the
// code page cannot hold is refused with the window's message, nothing
// written; with --utf8 the same string finds its UTF-8 line.
TEST(SearchBench, TheStringIsTextInTheCodePage)
{
    TempDir dir;
    const std::string docs = dir.file("docs");
    ::mkdir(docs.c_str(), 0700);
    writeFile(docs + "/sjis.txt", "\x83\x74\x83\x40\x83\x43\x83\x8B\r\n");
    writeFile(docs + "/utf8.txt", "ファイル 한국어\r\n");
    const std::string data = dir.file("data.txt");
    const std::string joint = dir.file("joint.txt");
    struct {
        const char* searchString;
        std::vector<std::string> mode;
        int status;
        std::string joint; // "-": none written
    } cases[] = {
        {"ファイル", {}, 0, docs + "/sjis.txt,1\r\n"},
        {"ファイル", {"--utf8"}, 0, docs + "/utf8.txt,1\r\n"},
        {"한국어", {"--utf8"}, 0, docs + "/utf8.txt,1\r\n"},
        {"한국어", {}, 1, "-"},
        {"ファイル 한국어", {"--detect-encoding"}, 1, "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.searchString) + (c.mode.empty() ? "" : " " + c.mode[0]));
        std::vector<std::string> arguments{docs, c.searchString, "--data", data, "--joint", joint};
        arguments.insert(arguments.end(), c.mode.begin(), c.mode.end());
        Outcome outcome = runBench(dir, arguments);
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        if (c.joint == "-") {
            EXPECT_NE(outcome.err.find("\"한\" (U+D55C)"), std::string::npos) << outcome.err;
            EXPECT_FALSE(test::fileExists(data));
            EXPECT_FALSE(test::fileExists(joint));
        } else {
            EXPECT_EQ(readFile(joint), c.joint);
        }
        std::remove(data.c_str());
        std::remove(joint.c_str());
    }
}

// Vim's UTF-8 tutor as iconv writes it in UTF-16 LE, without a mark: each
// file in its own encoding, binary ones passed over, it gives the lines
// that grep finds in the UTF-8 tutor, in either code page.
TEST(SearchBench, AUtf16FileWithoutAMarkIsSearchedAsUtf16)
{
    TempDir dir;
    const std::string docs = dir.file("docs");
    ::mkdir(docs.c_str(), 0700);
    const std::string tutor = test::vimTutor("utf-8");
    ASSERT_EQ(std::system(("iconv -f UTF-8 -t UTF-16LE '" + tutor + "' > '" + docs + "/tutor.txt'").c_str()), 0);
    ASSERT_NE(readFile(docs + "/tutor.txt").rfind("=\0=\0", 0), std::string::npos); // no mark
    FILE* grep = ::popen(("grep -c ファイル '" + tutor + "'").c_str(), "r");
    ASSERT_NE(grep, nullptr);
    char count[32] = {};
    ASSERT_NE(std::fgets(count, sizeof count, grep), nullptr);
    ::pclose(grep);
    const std::string lines = std::string(count, std::strcspn(count, "\n"));
    EXPECT_EQ(lines, "47");
    for (const std::vector<std::string>& codePage : {std::vector<std::string>{}, {"--utf8"}}) {
        SCOPED_TRACE(codePage.empty() ? "Shift JIS" : "UTF-8");
        std::vector<std::string> arguments{docs, "ファイル", "--detect-encoding", "--skip-binary", "--any-line-end",
                                           "--data", dir.file("data.txt"), "--joint", dir.file("joint.txt")};
        arguments.insert(arguments.end(), codePage.begin(), codePage.end());
        const Outcome outcome = runBench(dir, arguments);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out.rfind("hits " + lines + " files 1 ", 0), 0u) << outcome.out;
    }
}

// The lines of a trace of search-bench's calls of the host that name a
// path below `top` (the calls on `top` itself left aside).
std::vector<std::string> callsByPathBelow(const std::string& trace, const std::string& top)
{
    std::vector<std::string> calls;
    std::size_t start = 0;
    for (std::size_t end; (end = trace.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = trace.substr(start, end - start);
        if (line.find("\"" + top + "/") != std::string::npos)
            calls.push_back(line);
    }
    return calls;
}

// Under an address space of 64 MiB the host makes few threads, or none: a
// run asked for 8 scans with what it gets (the calling thread at least)
// and ends normally with every hit, where a thread that could not be made
// aborted the program.  A sanitized build cannot run in so small a space
// at all.
TEST(SearchBench, ARunInASmallAddressSpaceEndsWithEveryHit)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit leaves";
#else
    TempDir dir;
    const std::string docs = dir.file("docs");
    ::mkdir(docs.c_str(), 0700);
    ::mkdir((docs + "/sub").c_str(), 0700);
    for (int i = 0; i < 50; ++i)
        writeFile(docs + (i % 2 ? "/sub/f" : "/f") + std::to_string(i) + ".txt", "x\r\nneedle\r\n");
    for (const char* subfolders : {"--subfolders", "--threads"}) {
        SCOPED_TRACE(subfolders);
        std::vector<std::string> all{"/bin/sh", "-c", "ulimit -v 65536 && exec \"$0\" \"$@\"", SEARCH_BENCH_PATH,
            docs, "needle", "--threads", "8", "--data", dir.file("data.txt"), "--joint", dir.file("joint.txt")};
        if (std::string_view(subfolders) == "--subfolders")
            all.push_back(subfolders);
        const Outcome outcome = runProgram(dir, all);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out.rfind(std::string_view(subfolders) == "--subfolders" ? "hits 50 " : "hits 25 ", 0), 0u)
            << outcome.out;
    }
#endif
}

// The opens (open, openat) in a trace that name `path` itself.
std::size_t opensOf(const std::string& trace, const std::string& path)
{
    std::size_t opens = 0;
    std::size_t start = 0;
    for (std::size_t end; (end = trace.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = trace.substr(start, end - start);
        if (line.find("open") != std::string::npos && line.find("\"" + path + "\"") != std::string::npos)
            ++opens;
    }
    return opens;
}

// The run as the program makes it, traced by strace: no subdirectory or
// file below the chosen directory is opened (or looked at) by its path from
// the root, with Subfolders or without, on one thread and on several; every
// one is opened relative to its directory.  The chosen directory itself is
// opened by its path once, when it is listed: the walk and every thread
// read it through that descriptor.  The last run writes its work
// files below the chosen directory, by their paths, which shows what the
// trace would catch.
TEST(SearchBench, ATraceOfARunNamesNoPathBelowTheChosenDirectory)
{
    if (::access("/usr/bin/strace", X_OK) != 0)
        GTEST_SKIP() << "strace is not installed";
    TempDir dir;
    const std::string docs = dir.file("docs");
    for (const char* d : {"", "/a", "/a/deep", "/b", "/work"})
        ::mkdir((docs + d).c_str(), 0700);
    for (const char* f : {"/top.txt", "/a/one.txt", "/a/deep/two.txt", "/b/three.txt"})
        writeFile(docs + f, "find\r\n");
    const std::string trace = dir.file("trace");
    struct {
        std::vector<std::string> mode;
        std::string workFiles;
    } cases[] = {
        {{"--subfolders", "--threads", "1"}, dir.path()},
        {{"--subfolders", "--threads", "8"}, dir.path()},
        {{"--threads", "1"}, dir.path()},
        {{"--threads", "8"}, dir.path()},
        {{"--threads", "8"}, docs + "/work"},
    };
    for (const auto& c : cases) {
        const bool subfolders = c.mode[0] == "--subfolders";
        SCOPED_TRACE(c.mode[0] + " " + c.mode.back() + " " + c.workFiles);
        // The leak check of a sanitized build cannot run under a tracer.
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        const std::string noLeakCheck =
            "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") + (sanitizer ? ":" : "") + "detect_leaks=0";
        std::vector<std::string> all{"/usr/bin/strace", "-f", "-qq", "-s", "4096", "-e", "trace=%file", "-E", noLeakCheck, "-o", trace,
            SEARCH_BENCH_PATH, docs, "find", "--data", c.workFiles + "/data.txt", "--joint", c.workFiles + "/joint.txt"};
        all.insert(all.end(), c.mode.begin(), c.mode.end());
        const Outcome outcome = runProgram(dir, all);
        if (outcome.status != 0 && outcome.err.find("PTRACE") != std::string::npos)
            GTEST_SKIP() << "tracing is not allowed here: " << outcome.err;
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out.rfind(subfolders ? "hits 4 " : "hits 1 ", 0), 0u) << outcome.out;
        const std::string calls = readFile(trace);
        EXPECT_NE(calls.find("openat("), std::string::npos);
        const std::vector<std::string> byPath = callsByPathBelow(calls, docs);
        if (c.workFiles != dir.path()) {
            ASSERT_FALSE(byPath.empty());
            // The work files, and their folder, whose owner and mode are checked.
            for (const std::string& call : byPath)
                EXPECT_TRUE(call.find("\"" + c.workFiles + "/") != std::string::npos
                    || call.find("\"" + c.workFiles + "\"") != std::string::npos) << call;
            continue;
        }
        EXPECT_EQ(byPath, std::vector<std::string>{});
        EXPECT_EQ(opensOf(calls, docs), 1u) << calls;
        std::vector<const char*> names{"\"top.txt\""};
        if (subfolders)
            names.insert(names.end(), {"\"a\"", "\"deep\"", "\"b\"", "\"one.txt\"", "\"two.txt\"", "\"three.txt\""});
        for (const char* name : names)
            EXPECT_NE(calls.find(name), std::string::npos) << name;
    }
}

// Under a file-size limit (ulimit -f) the write of the work files fails as
// on a full disk, and the run ends with that error instead of being killed
// by the signal.
TEST(SearchBench, AFileSizeLimitEndsTheRunWithDiskFull)
{
    TempDir dir;
    const std::string docs = dir.file("docs");
    ::mkdir(docs.c_str(), 0700);
    std::string lines;
    for (int i = 0; i < 20000; ++i)
        lines += "find this line among many\r\n";
    writeFile(docs + "/many.txt", lines);
    for (const char* threads : {"1", "8"}) {
        SCOPED_TRACE(threads);
        const Outcome outcome = runProgram(dir, {"/bin/sh", "-c", "ulimit -f 64 && exec \"$0\" \"$@\"", SEARCH_BENCH_PATH,
            docs, "find", "--threads", threads, "--data", dir.file("data.txt"), "--joint", dir.file("joint.txt")});
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err, "ディスクがいっぱいです。\n");
    }
}

// A run on several threads holds open the directory of each file in flight:
// under a low limit of open files (ulimit -n, soft and hard) a tree of many
// directories is still searched whole, with the one-thread outcome.
TEST(SearchBench, ALowOpenFileLimitStillSearchesTheWholeTree)
{
    TempDir dir;
    const std::string docs = dir.file("docs");
    ::mkdir(docs.c_str(), 0700);
    for (int i = 0; i < 600; ++i) {
        const std::string sub = docs + "/d" + std::to_string(1000 + i);
        ::mkdir(sub.c_str(), 0700);
        writeFile(sub + "/f.txt", "find\r\n");
    }
    std::string joint[2];
    for (int run = 0; run < 2; ++run) {
        const char* threads = run == 0 ? "1" : "8";
        SCOPED_TRACE(threads);
        const std::string jointPath = dir.file(std::string("joint") + threads);
        const Outcome outcome = runProgram(dir, {"/bin/sh", "-c", "ulimit -n 100 && exec \"$0\" \"$@\"", SEARCH_BENCH_PATH,
            docs, "find", "--subfolders", "--threads", threads, "--data", dir.file("data"), "--joint", jointPath});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out.rfind("hits 600 ", 0), 0u) << outcome.out;
        joint[run] = readFile(jointPath);
    }
    EXPECT_EQ(joint[0], joint[1]);
}

TEST(SearchBench, ErrorsGiveTheErrorBoxMessageAndExitStatus1)
{
    TempDir dir;
    const std::string docs = dir.file("docs");
    ::mkdir(docs.c_str(), 0700);
    writeFile(docs + "/a.txt", "find\r\n");
    const std::string data = dir.file("data.txt");
    const std::string joint = dir.file("joint.txt");
    struct {
        const char* name;
        std::vector<std::string> arguments;
        int status;
        std::string err;
    } cases[] = {
        {"missing directory", {dir.file("none"), "find", "--data", data, "--joint", joint}, 1, "不正なファイル名です。\n"},
        {"missing output directory", {docs, "find", "--data", dir.file("none/d.txt"), "--joint", joint}, 1,
            "不正なファイル名です。\n"},
        {"one file for both", {docs, "find", "--data", data, "--joint", data}, 1,
            "作業ファイルの DataFile と JointFile が同じファイルです。設定ファイルの [Install] InstallDir と "
            "[UseFile] DataFile, JointFile, PointerFile を確認して下さい。\n"},
        {"empty string", {docs, "", "--data", data, "--joint", joint}, 1, "検索文字を指定して下さい\n"},
        {"Korean in Shift JIS", {docs, "한국어", "--data", data, "--joint", joint}, 1,
            "\"한\" (U+D55C) は現在のコードページ (Shift JIS) で表せないため検索できません。"
            "CodePage=65001 にすると検索できます。\n"},
        {"no output files", {docs, "find"}, 2, "usage: search-bench DIR STRING [--case] [--any-line-end] [--whole-line] [--whole-characters] [--fold-width] [--fold-kana] [--subfolders] [--detect-encoding] [--skip-binary] [--regex] [--whole-word] [--utf8] [--ignore-files] [--hidden] [--exclude LIST] [--max-filesize SIZE] [--threads N] [--index FOLDER] --data FILE --joint FILE\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome = runBench(dir, c.arguments);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err, c.err);
    }
}

} // namespace
} // namespace merivand
