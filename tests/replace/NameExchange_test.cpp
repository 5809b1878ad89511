// A file changed or swapped in the moment between the last check and the
// new file taking its name: the change is found once the names are
// exchanged, the names go back, and whatever was put there is kept.
#include "ReplaceFixture.h"

#include "replace/FileRestore.h"
#include "replace/NameExchange.h"

#include <algorithm>
#include <dirent.h>
#include <gtest/gtest.h>

namespace merivand {
namespace {

using test::ReplaceFolder;
using test::readFile;
using test::statusOf;
using test::writeFile;

// Lists hidden names too, so a temporary left behind would show up; sorted because readdir has no
// fixed order.
std::vector<std::string> namesIn(const std::string& path)
{
    std::vector<std::string> names;
    DIR* directory = ::opendir(path.c_str());
    while (const dirent* entry = ::readdir(directory))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
            names.push_back(entry->d_name);
    ::closedir(directory);
    std::sort(names.begin(), names.end());
    return names;
}

// Holds a hook in ExchangeSeam for one block and puts an empty one back at its end. The hooks here
// capture locals by reference, so they must not stay installed once those locals are gone.
struct SeamScope {
    explicit SeamScope(ExchangeSeam::Hook hook) { ExchangeSeam::install(std::move(hook)); }
    ~SeamScope() { ExchangeSeam::install({}); }
};

// Each case plans a replace, lets its meddle act on a.txt from inside rewriteFile, then checks the
// outcome, the names left and what a.txt has become. The first case meddles with nothing and must
// be written, which shows that the hook alone does not cause a refusal.
TEST(NameExchange, AFileChangedOrSwappedJustBeforeItsNameIsTakenIsKept)
{
    const std::string old = "ファイル\n";
    struct Case {
        const char* what;
        std::function<void(int fd)> meddle;
        RewriteResult result;
        std::vector<std::string> names; // in the folder after
        mode_t type;                    // of what a.txt names after (0: nothing)
        std::string bytes;              // its bytes, when a regular file
    };
    // Where the result is Changed, the expected state is what meddle left. In the second case
    // `other` is created empty and renamed over a.txt, so a.txt must end with no bytes; had the
    // new file stayed, it would read 書類.
    const Case cases[] = {
        {"nothing", [](int) {}, RewriteResult::Written, {"a.txt"}, S_IFREG, "書類\n"},
        {"another file renamed over it",
            [](int fd) {
                ::close(::openat(fd, "other", O_WRONLY | O_CREAT, 0600));
                ::renameat(fd, "other", fd, "a.txt");
            },
            RewriteResult::Changed, {"a.txt"}, S_IFREG, ""},
        {"appended to",
            [](int fd) {
                // The same inode stays under the name here, so unlike with a swapped file only its
                // size, content and times give the change away: 13 bytes grow to 18.
                const int file = ::openat(fd, "a.txt", O_WRONLY | O_APPEND);
                (void)!::write(file, "more\n", 5);
                ::close(file);
            },
            RewriteResult::Changed, {"a.txt"}, S_IFREG, old + "more\n"},
        {"a link put in its place",
            [](int fd) {
                ::renameat(fd, "a.txt", fd, "moved");
                ::symlinkat("moved", fd, "a.txt");
            },
            RewriteResult::Changed, {"a.txt", "moved"}, S_IFLNK, ""},
        {"a directory put in its place",
            [](int fd) {
                ::unlinkat(fd, "a.txt", 0);
                ::mkdirat(fd, "a.txt", 0700);
            },
            RewriteResult::Changed, {"a.txt"}, S_IFDIR, ""},
        {"removed", [](int fd) { ::unlinkat(fd, "a.txt", 0); }, RewriteResult::Changed, {}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReplaceFolder folder;
        writeFile(folder.file("a.txt"), old);
        const FilePlan plan = folder.plan("a.txt", "ファイル", "書類");
        ASSERT_EQ(plan.edits.size(), 1u);
        // Installed after the plan, so the plan is of the old file; declared after folder and
        // plan, so it is gone before they are.
        const SeamScope seam([&](int fd, const std::string& name) {
            EXPECT_EQ(name, "a.txt");
            c.meddle(fd);
        });
        const RewriteOutcome outcome = rewriteFile(folder.fd(), "a.txt", plan.identity, plan.edits, {});
        EXPECT_EQ(outcome.result, c.result) << outcomeText(outcome);
        EXPECT_EQ(namesIn(folder.file("")), c.names);
        // When nothing has the name, statusOf returns a zeroed struct, which gives the type 0
        // expected for the removed file.
        const struct stat status = statusOf(folder.file("a.txt"));
        EXPECT_EQ(status.st_mode & S_IFMT, c.type);
        if (c.type == S_IFREG) {
            EXPECT_EQ(readFile(folder.file("a.txt")), c.bytes);
        }
        // The link leads to the old file, which must not have been written through it.
        if (c.type == S_IFLNK) {
            EXPECT_EQ(readFile(folder.file("moved")), old);
        }
    }
}

// The undo of a replace puts the old bytes back the same way.
TEST(NameExchange, AnUndoKeepsAFileSwappedInJustBeforeItsNameIsTaken)
{
    // The run without a swap is the control: the same hook is installed but does nothing, and the
    // old text must come back.
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "swapped" : "as the replace left it");
        ReplaceFolder folder;
        writeFile(folder.file("a.txt"), "書類\n");
        // The file written above plays the result of an earlier replace; restoreFile gets its
        // identity to tell whether the name still holds that file.
        const struct stat left = statusOf(folder.file("a.txt"));
        const SeamScope seam([&](int fd, const std::string&) {
            if (swapped) {
                writeFile(folder.file("other"), "mine\n");
                ::renameat(fd, "other", fd, "a.txt");
            }
        });
        const RewriteOutcome outcome = restoreFile(folder.fd(), "a.txt", FileIdentity::of(left), "ファイル\n");
        EXPECT_EQ(outcome.result, swapped ? RewriteResult::Changed : RewriteResult::Written) << outcomeText(outcome);
        EXPECT_EQ(readFile(folder.file("a.txt")), swapped ? "mine\n" : "ファイル\n");
        EXPECT_EQ(namesIn(folder.file("")), std::vector<std::string>{"a.txt"});
    }
}

} // namespace
} // namespace merivand
