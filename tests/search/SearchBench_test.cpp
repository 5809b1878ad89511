#include "support/TempDir.h"

#include <gtest/gtest.h>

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

// Runs search-bench with `arguments`, its output in files of `dir`.
Outcome runBench(const TempDir& dir, const std::vector<std::string>& arguments)
{
    const std::string outPath = dir.file("stdout");
    const std::string errPath = dir.file("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> all{SEARCH_BENCH_PATH};
    all.insert(all.end(), arguments.begin(), arguments.end());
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
        {"no output files", {docs, "find"}, 2, "usage: search-bench DIR STRING [--case] [--any-line-end] [--whole-line] [--whole-characters] [--subfolders] [--regex] [--whole-word] [--utf8] [--threads N] --data FILE --joint FILE\n"},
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
