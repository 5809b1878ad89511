#include "index/TreeIndex.h"

#include "index/IndexFolder.h"
#include "index/RunTranscript.h"
#include "support/OrdinaryUser.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace merivand {
namespace {

namespace fs = std::filesystem;

// A tree of a few files, one of which holds the string searched, and the
// folder its index goes to.
class IndexStorageTest : public ::testing::Test {
protected:
    IndexStorageTest()
    {
        fs::create_directories(tree("sub"));
        for (int i = 0; i < 12; ++i)
            test::writeFile(tree("f" + std::to_string(i) + ".txt"), "lorem ipsum " + std::to_string(i) + "\n");
        test::writeFile(tree("sub/hit.txt"), "one needle here\n");
        // Older than the time a change within may go unseen.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }

    std::string tree(const std::string& name = "") const { return place.file("tree/" + name); }
    std::string folder() const { return place.file("cache/index"); }

    SearchRequest request(const std::string& searchString = "needle") const
    {
        SearchRequest request;
        request.directory = place.file("tree");
        request.searchString = searchString;
        request.rules.subfolders = true;
        request.rules.anyLineEnd = true;
        return request;
    }

    // The run with `index` gives what the run without gives.
    void expectSameResult(TreeIndex& index, const std::string& searchString = "needle")
    {
        SearchRequest without = request(searchString);
        SearchRequest with = without;
        with.index = &index;
        EXPECT_EQ(test::transcriptOf(with), test::transcriptOf(without));
    }

    std::vector<std::string> indexFiles() const
    {
        std::vector<std::string> names;
        if (fs::exists(folder()))
            for (const auto& entry : fs::directory_iterator(folder()))
                names.push_back(entry.path().filename().string());
        return names;
    }

    test::TempDir place;
};

TEST_F(IndexStorageTest, TheIndexIsMadeOnceAndThenRulesFilesOutInAFolderOfTheUsersAlone)
{
    const mode_t umask = ::umask(0);
    TreeIndex index(folder());
    expectSameResult(index);
    ::umask(umask);
    EXPECT_FALSE(index.counts().loaded);
    EXPECT_TRUE(index.counts().written);
    EXPECT_EQ(index.counts().learnt, 13u);
    const std::vector<std::string> files = indexFiles();
    ASSERT_EQ(files.size(), 1u);
    struct stat status {};
    ASSERT_EQ(::stat(folder().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(place.file("cache").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat((folder() + "/" + files[0]).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);

    expectSameResult(index);
    EXPECT_TRUE(index.counts().loaded);
    EXPECT_FALSE(index.counts().written);
    EXPECT_EQ(index.counts().ruledOut, 12u);
    // Nothing of it lies in the tree searched.
    for (const auto& entry : fs::recursive_directory_iterator(tree()))
        EXPECT_NE(entry.path().extension(), ".idx");
}

// Damage anywhere in the index file (its key, its file records, a posting
// block, the directory of blocks, its trailer, or a file cut short) is
// found by the checksums: the search reads every file, and the index is
// made anew.
TEST_F(IndexStorageTest, ADamagedIndexFileIsThrownAwayAndMadeAnew)
{
    const double places[] = {0.05, 0.2, 0.5, 0.8, 0.97};
    for (const double at : places) {
        for (const bool cut : {false, true}) {
            SCOPED_TRACE(std::to_string(at) + (cut ? " cut" : " changed"));
            fs::remove_all(folder());
            TreeIndex index(folder());
            expectSameResult(index);
            const std::string file = folder() + "/" + indexFiles().at(0);
            std::string bytes = test::readFile(file);
            const auto offset = static_cast<std::size_t>(at * static_cast<double>(bytes.size()));
            if (cut)
                bytes.resize(offset);
            else
                bytes[offset] = static_cast<char>(bytes[offset] ^ 0x5A);
            test::writeFile(file, bytes);
            ASSERT_EQ(::chmod(file.c_str(), 0600), 0);

            expectSameResult(index);
            EXPECT_EQ(index.counts().ruledOut, 0u);
            EXPECT_TRUE(index.counts().written);
            expectSameResult(index);
            EXPECT_TRUE(index.counts().loaded);
            EXPECT_EQ(index.counts().ruledOut, 12u);
        }
    }
}

// A folder another user may write in, or owns, or that is open to others,
// is not used: the search reads every file and writes no index.
TEST_F(IndexStorageTest, AFolderThatIsNotTheUsersAloneIsRefused)
{
    struct Case {
        const char* what;
        mode_t mode;
        bool otherOwner;
    };
    const Case cases[] = {
        {"group may write", 0770, false},
        {"others may write", 0777, false},
        {"others may read", 0755, false},
        {"another user's", 0700, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.otherOwner && ::geteuid() != 0)
            continue; // only root can give a folder away; see the second user's case below
        fs::remove_all(place.file("cache"));
        fs::create_directories(folder());
        ASSERT_EQ(::chmod(place.file("cache").c_str(), 0700), 0);
        ASSERT_EQ(::chmod(folder().c_str(), c.mode), 0);
        if (c.otherOwner) {
            ASSERT_EQ(::chown(folder().c_str(), test::kSecondUser, test::kSecondUser), 0);
        }
        TreeIndex index(folder());
        expectSameResult(index);
        expectSameResult(index);
        EXPECT_FALSE(index.counts().usable);
        EXPECT_EQ(index.counts().ruledOut, 0u);
        EXPECT_TRUE(indexFiles().empty());
    }
}

// The same seen by a second user: root's folder is not theirs.
TEST_F(IndexStorageTest, ASecondUserRefusesAnotherUsersFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a second user";
    fs::create_directories(folder());
    for (const std::string& path : {place.path(), place.file("tree"), place.file("tree/sub")})
        ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
    for (const auto& entry : fs::recursive_directory_iterator(tree()))
        ::chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
    ASSERT_EQ(::chmod(place.file("cache").c_str(), 0755), 0);
    ASSERT_EQ(::chmod(folder().c_str(), 0700), 0);
    const SearchRequest plain = request();
    const int status = test::asUser(test::kSecondUser, [&] {
        SearchRequest with = plain;
        TreeIndex index(folder());
        with.index = &index;
        const bool same = test::transcriptOf(with) == test::transcriptOf(plain);
        return same && !index.counts().usable ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(indexFiles().empty());
}

// Writing the index fails (a full disk; a file larger than the process
// may write): the search's result is as without, no temporary is left,
// and an index there before stays usable.
TEST_F(IndexStorageTest, AWriteThatFailsNeverBreaksASearch)
{
    TreeIndex index(folder());
    expectSameResult(index);
    const std::vector<std::string> before = indexFiles();
    ASSERT_EQ(before.size(), 1u);
    test::writeFile(tree("new.txt"), "another needle\n");

    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const struct rlimit small{64, limit.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    expectSameResult(index);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    EXPECT_FALSE(index.counts().written);
    EXPECT_EQ(indexFiles(), before);
    expectSameResult(index);
    EXPECT_TRUE(index.counts().loaded);
}

TEST_F(IndexStorageTest, AFullDiskNeverBreaksASearch)
{
    fs::create_directories(folder());
    if (::mount("tmpfs", folder().c_str(), "tmpfs", 0, "size=4k,mode=0700") != 0)
        GTEST_SKIP() << "no tmpfs can be made here; the limit of a file's size stands for a full disk above";
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount(path.c_str()); }
    } unmount{folder()};
    for (int i = 0; i < 400; ++i)
        test::writeFile(tree("more" + std::to_string(i) + ".txt"), "text " + std::to_string(i * 7919) + " more\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    TreeIndex index(folder());
    expectSameResult(index);
    EXPECT_FALSE(index.counts().written);
    EXPECT_TRUE(indexFiles().empty());
    expectSameResult(index);
}

// With room for two indexes, the one used longest ago goes when a third
// tree is searched.
TEST_F(IndexStorageTest, TheIndexesUsedLongestAgoGoFirstBeyondTheSizeCap)
{
    std::uintmax_t one = 0;
    {
        TreeIndex index(folder());
        expectSameResult(index);
        one = fs::file_size(folder() + "/" + indexFiles().at(0));
        fs::remove_all(folder());
    }
    TreeIndex index(folder(), 2 * one + one / 2);
    const auto searchWithMask = [&](const std::string& mask) {
        SearchRequest with = request();
        with.mask = mask; // another mask: another index of the same tree
        with.index = &index;
        test::transcriptOf(with);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    searchWithMask("*.*");
    searchWithMask("*.txt");
    searchWithMask("*.*"); // used again: now the newest
    ASSERT_EQ(indexFiles().size(), 2u);
    searchWithMask("f*");
    const std::vector<std::string> left = indexFiles();
    ASSERT_EQ(left.size(), 2u);
    SearchRequest first = request();
    SearchRequest second = request();
    second.mask = "*.txt";
    const std::string firstName = TreeIndex::fileNameOf(TreeIndex::keyOf(first));
    const std::string secondName = TreeIndex::fileNameOf(TreeIndex::keyOf(second));
    EXPECT_NE(std::find(left.begin(), left.end(), firstName), left.end());
    EXPECT_EQ(std::find(left.begin(), left.end(), secondName), left.end());
}

} // namespace
} // namespace merivand
