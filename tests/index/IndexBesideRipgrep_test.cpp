/*
 * Compares searches through a TreeIndex with what /usr/bin/rg prints for the same string over the
 * same copied tree. Both sides are brought to sorted "path:line:text" lines, so the order in which
 * threads or directory walks find them does not matter. One index serves the whole test: the first
 * search writes it, then files are changed under it, and the later searches must still agree with
 * ripgrep, which reads the tree afresh each time.
 */
#include "index/TreeIndex.h"

#include "run/RunSearch.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace merivand {
namespace {

namespace fs = std::filesystem;

// The hit lines as "path:line:text", sorted.
class LineSink : public EachHitSink {
public:
    void hit(const SearchedFile& file, const Hit& hit) override
    {
        lines.push_back(std::string(file.path) + ":" + std::to_string(hit.lineNumber) + ":" + std::string(hit.line));
    }
    std::vector<std::string> lines;
};

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        // Without a last LF, end is npos and substr stops at the end of the text: "a\nb" gives "a"
        // and "b". "a\n" gives just "a", with no empty line after it.
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// ripgrep's lines for a fixed string over `tree` (ignore files not read,
// as the search here reads none).
std::vector<std::string> ripgrepLines(const test::TempDir& dir, const std::string& tree, const std::string& string,
    bool ignoreCase)
{
    // The test passes the folder that holds the tree, so this file lies beside the tree and is not
    // searched itself.
    const std::string out = dir.file("rg.out");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> all{"/usr/bin/rg", "--no-ignore", "--no-heading", "--no-config", "-n", "-F", "-j1"};
    if (ignoreCase)
        all.push_back("-i");
    // After -e the string is taken as the pattern even if it begins with a dash.
    all.insert(all.end(), {"-e", string, tree});
    std::vector<char*> argv;
    // The pointers are taken only once `all` is complete, as a later push_back could move the
    // strings they point to.
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    char* env[] = {nullptr};
    pid_t pid = 0;
    int status = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env) == 0)
        ::waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    return linesOf(test::readFile(out));
}

std::vector<std::string> indexedLines(
    const std::string& tree, const std::string& string, bool ignoreCase, TreeIndex& index)
{
    SearchRequest request;
    request.directory = tree;
    request.searchString = string;
    request.caseSensitive = !ignoreCase;
    // Whole lines are asked for because ripgrep prints the full line, and the texts are compared
    // byte for byte.
    request.rules.subfolders = request.rules.anyLineEnd = request.rules.wholeLine = true;
    request.rules.encoding = Encoding::utf8();
    request.handOn = HandOn::WholeLines;
    request.threads = 4;
    request.index = &index;
    LineSink sink;
    runSearch(request, sink);
    std::sort(sink.lines.begin(), sink.lines.end());
    return sink.lines;
}

// The file must exist, as O_CREAT is not given. A failed ASSERT leaves only this helper, not the
// test that called it; the macro also needs the function to return void.
void append(const std::string& file, const std::string& text)
{
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
}

// The bytes of `file` with `from` put for `to` where it first stands (the
// same length), written in place, its modification time put back.
void rewriteKeepingTime(const std::string& file, const std::string& from, const std::string& to)
{
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    std::string bytes = test::readFile(file);
    const std::size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos) << file;
    bytes.replace(at, from.size(), to);
    const int fd = ::open(file.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    // Written over the old bytes without truncating, so the file keeps its inode and, with `from`
    // and `to` equally long, its size.
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    // Size and modification time now look untouched. The status change time still moves on, since
    // futimens cannot set it back.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::futimens(fd, times), 0);
    ::close(fd);
}

// A copy of Debian's /usr/include/linux, indexed by a first search, then
// appended to, added to, thinned out and rewritten in place with the
// modification time put back: each search with the index lists ripgrep's
// lines, and the index still rules out most files.
TEST(IndexBesideRipgrep, HitsAreRipgrepsAfterTheTreeChanged)
{
    test::TempDir dir;
    const std::string tree = dir.file("linux");
    fs::copy("/usr/include/linux", tree, fs::copy_options::recursive);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    TreeIndex index(dir.file("cache"));
    struct Query {
        std::string string;
        bool ignoreCase;
    };
    // The case-sensitive "quartz_appended" is to be found in if.h and the added header, but not in
    // netlink.h, which gets it in capitals.
    const Query queries[] = {{"EINVAL", false}, {"quartz_appended", false}, {"Struct Ifreq", true},
        {"NETLINK_ROUTE", false}, {"ioctl", true}};
    // This search has to come before the edits: it writes the index that they then make out of
    // date.
    EXPECT_EQ(indexedLines(tree, "EINVAL", false, index), ripgrepLines(dir, tree, "EINVAL", false));
    ASSERT_TRUE(index.counts().written);

    append(tree + "/if.h", "/* EINVAL quartz_appended */\n");
    append(tree + "/netlink.h", "#define QUARTZ_APPENDED NETLINK_ROUTE\n");
    test::writeFile(tree + "/added_quartz.h", "struct ifreq quartz_appended; /* EINVAL */\n");
    fs::remove(tree + "/sockios.h");
    // Both pairs are of equal length, 11 and 7 bytes, and each puts an EINVAL where the old bytes
    // had other text.
    rewriteKeepingTime(tree + "/in.h", "IPPROTO_TCP", "EINVAL__TCP");
    rewriteKeepingTime(tree + "/fs.h", "#define", "EINVAL/");
    for (const Query& query : queries) {
        SCOPED_TRACE(query.string);
        EXPECT_EQ(indexedLines(tree, query.string, query.ignoreCase, index),
            ripgrepLines(dir, tree, query.string, query.ignoreCase));
        EXPECT_TRUE(index.counts().loaded);
    }
    EXPECT_GT(index.counts().ruledOut, 100u); // the last query's
}

} // namespace
} // namespace merivand
