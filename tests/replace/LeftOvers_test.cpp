/*
 * Checks how temporaries are named and which of them removeLeftOvers takes away. What counts is
 * whether the process that made the name still runs, so names come from two sources:
 * temporaryNameFor called in the test itself, and called in a forked child that has ended by the
 * time its name is used. The child hands its name back over a pipe.
 */
#include "replace/LeftOvers.h"

#include "support/TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace merivand {
namespace {

using test::TempDir;

struct Folder {
    TempDir dir;
    // Declared after dir, whose path it opens; the destructor closes it before dir itself is
    // destroyed.
    int fd = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ~Folder() { ::close(fd); }
};

// The name a process that is gone gave its temporary.
std::string nameOfAGoneProcess(const std::string& name)
{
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
    // One read is enough: the child's short write arrives whole, and a child that wrote nothing
    // gives end of file because the write end is closed here.
    const ssize_t got = ::read(pipeFds[0], buffer, sizeof buffer);
    ::close(pipeFds[0]);
    ::waitpid(child, nullptr, 0);
    return std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
}

TEST(LeftOvers, TemporariesAreHiddenAndNamedAfterTheirFile)
{
    const std::string name = temporaryNameFor("a.txt");
    EXPECT_EQ(name.rfind(".a.txt.merivand-", 0), 0u) << name;
    EXPECT_NE(temporaryNameFor("a.txt"), name);
}

TEST(LeftOvers, RemovesOnlyTheTemporariesOfRunsThatAreGone)
{
    Folder folder;
    const std::string gone = nameOfAGoneProcess("a.txt");
    const std::string running = temporaryNameFor("a.txt");
    for (const std::string& name : {gone, running, std::string(".a.txt.merivand-x~"), std::string("a.txt~")})
        test::writeFile(folder.dir.file(name), "x");
    // A link under a gone process's name is not counted: the 1 expected below is the regular file
    // `gone`.
    ASSERT_EQ(::symlinkat("a.txt~", folder.fd, nameOfAGoneProcess("b").c_str()), 0);

    EXPECT_EQ(removeLeftOvers(folder.fd), 1);
    EXPECT_FALSE(test::fileExists(folder.dir.file(gone)));
    EXPECT_TRUE(test::fileExists(folder.dir.file(running)));
    EXPECT_TRUE(test::fileExists(folder.dir.file(".a.txt.merivand-x~")));
    EXPECT_TRUE(test::fileExists(folder.dir.file("a.txt~")));
}

} // namespace
} // namespace merivand
