#include "TreeFixture.h"

#include "index/FolderChain.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace merivand {
namespace {

namespace fs = std::filesystem;

// A folder below the root is opened name by name, and a link anywhere on
// the way, to a folder outside or back up, is refused as no folder.
TEST(FolderChain, OpensRealFoldersOnlyAndNoLinkOnTheWay)
{
    test::TreeFixture tree;
    fs::create_directory_symlink(tree.outside, tree.at("out"));
    fs::create_directory_symlink("..", tree.at("sub/up"));
    constexpr int kNoFolder = -1;
    const int root = ::open(tree.top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(root, 0);
    const struct {
        const char* path;
        const char* reached; // the folder opened, or nullptr
        int error; // kNoFolder: ELOOP or ENOTDIR, as the host tells a link
    } cases[] = {
        {"", "top", 0},
        {"sub/deep", "top/sub/deep", 0},
        {"out", nullptr, kNoFolder},
        {"out/far", nullptr, kNoFolder},
        {"sub/up", nullptr, kNoFolder},
        {"sub/up/sub", nullptr, kNoFolder},
        {"a.txt", nullptr, ENOTDIR},
        {"sub/..", nullptr, ENOENT},
        {"sub//deep", nullptr, ENOENT},
        {"missing/deep", nullptr, ENOENT},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path);
        errno = 0;
        const int fd = openFolderBelow(root, row.path);
        if (!row.reached) {
            EXPECT_EQ(fd, -1);
            if (row.error == kNoFolder)
                EXPECT_TRUE(errno == ELOOP || errno == ENOTDIR) << errno;
            else
                EXPECT_EQ(errno, row.error);
            continue;
        }
        ASSERT_GE(fd, 0);
        struct stat opened, expected;
        ASSERT_EQ(::fstat(fd, &opened), 0);
        ASSERT_EQ(::stat(tree.dir.file(row.reached).c_str(), &expected), 0);
        EXPECT_EQ(opened.st_ino, expected.st_ino);
        ::close(fd);
    }
    ::close(root);
}

} // namespace
} // namespace merivand
