/*
 * Drives a DirectoryList over a real temporary tree and checks that its entries, its current
 * index, the attached FileList, the process's working directory and the onChange count move
 * together. A successful setDirectory or setDrive changes them as one step, and a failed one
 * raises EInOutError and leaves them as they were. The list takes its starting point from the
 * process, so both fixtures change directory before they construct it. The second fixture makes up
 * a mount table, so that plain directories act as drives.
 */
#include "platform/CodePage.h"
#include "platform/DirectoryList.h"
#include "platform/DriveList.h"
#include "platform/Errors.h"
#include "platform/FileList.h"

#include "platform/KeepWorkingDirectory.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace merivand {
namespace {

namespace fs = std::filesystem;

// The entry fields that the tests compare, as a plain value, so that whole lists can be checked
// with one EXPECT_EQ.
struct Shown {
    std::string name;
    std::string fullPath;
    FolderKind kind;
    int level;
    friend bool operator==(const Shown&, const Shown&) = default;
};

// GoogleTest uses this to print entries when a comparison fails; without it the message would show
// raw bytes.
std::ostream& operator<<(std::ostream& out, const Shown& s)
{
    return out << "{" << s.name << ", " << s.fullPath << ", " << static_cast<int>(s.kind) << ", " << s.level << "}";
}

std::vector<Shown> shown(const DirectoryList& list)
{
    std::vector<Shown> result;
    for (const auto& e : list.entries())
        result.push_back({e.name, e.fullPath, e.kind, e.level});
    return result;
}

// Entries of the way from "/" down to `path`, the last one current.
std::vector<Shown> wayDownTo(const std::string& path)
{
    // For "/tmp/x" this gives "/" at level 0, "/tmp" at 1 and "/tmp/x" at 2, the last one marked
    // current. For "/" the loop adds nothing and the root itself becomes current.
    std::vector<Shown> result{{"/", "/", FolderKind::Open, 0}};
    std::string prefix;
    int level = 0;
    for (const auto& part : fs::path(path).relative_path()) {
        prefix += "/" + part.string();
        result.push_back({part.string(), prefix, FolderKind::Open, ++level});
    }
    result.back().kind = FolderKind::Current;
    return result;
}

class DirectoryListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Expected messages go through programText, whose result depends on the process-wide code
        // page, so it is fixed here.
        setActiveCodePage(CodePage::ShiftJis);
        for (const char* name : {"b", "A", "a", "B", ".hidden", "a/inner"})
            fs::create_directories(file(name));
        test::writeFile(file("file.txt"), "x");
        test::writeFile(file("a/inner.txt"), "x");
        // The target is relative to the link's own place, so "link" leads to root/b, while
        // "dangling" leads nowhere.
        fs::create_directory_symlink("b", file("link"));
        fs::create_symlink("gone", file("dangling"));
        // Has to come before the list is constructed, because the list starts in the process's
        // directory.
        ASSERT_EQ(::chdir(root.c_str()), 0);
        list.emplace(drives);
        list->setFileList(&files);
        // Set last, so the count covers only what a test does and not the setup.
        list->onChange = [this] { ++changes; };
    }
    std::string file(std::string_view name) const { return root + "/" + std::string(name); }

    // Constructed first, so it sees the working directory from before SetUp changes it.
    test::KeepWorkingDirectory keep;
    test::TempDir temp;
    // Resolved, because the working directory that the list reports has no links in it; it needs
    // temp, which is why it is declared after it.
    std::string root = fs::canonical(temp.path()).string();
    DriveList drives = DriveList::fromMountsText("");
    FileList files;
    // Optional, since it can be constructed only after the chdir in SetUp. Declared after files,
    // whose address it is given, so it is destroyed before them.
    std::optional<DirectoryList> list;
    int changes = 0;
};

TEST_F(DirectoryListTest, StartsOnTheProcessDirectory)
{
    EXPECT_EQ(list->directory(), root);
    EXPECT_EQ(files.directory(), root);
    EXPECT_EQ(list->drive(), "/");
}

// Names sort without regard to case, with the capital first on a tie: A, a, B, b, where plain byte
// order would give A, B, a, b. The link to a directory is listed; the hidden directory, the file,
// the dangling link and the deeper "inner" are not.
TEST_F(DirectoryListTest, ShowsTheWayDownThenTheSortedSubdirectories)
{
    auto expected = wayDownTo(root);
    const int level = expected.back().level + 1;
    for (const char* name : {"A", "a", "B", "b", "link"})
        expected.push_back({name, file(name), FolderKind::Closed, level});
    EXPECT_EQ(shown(*list), expected);
    // The current entry closes the way down, so with three entries on the way its index is 2.
    EXPECT_EQ(list->currentIndex(), static_cast<int>(wayDownTo(root).size()) - 1);
}

TEST_F(DirectoryListTest, TheRootIsTheCurrentEntryOnTheRoot)
{
    list->setDirectory("/");
    ASSERT_FALSE(list->entries().empty());
    EXPECT_EQ(shown(*list).front(), (Shown{"/", "/", FolderKind::Current, 0}));
    EXPECT_EQ(list->currentIndex(), 0);
    // The real root of the machine is listed here, so its names are unknown and only the kind and
    // the absence of dot names can be checked.
    for (std::size_t i = 1; i < list->entries().size(); ++i) {
        EXPECT_EQ(list->entries()[i].kind, FolderKind::Closed);
        EXPECT_NE(list->entries()[i].name.front(), '.');
    }
}

// These are the two quiet cases: empty text, and text equal to the current directory. Other
// spellings of the same place do raise a change, as the cases of the next test show.
TEST_F(DirectoryListTest, EmptyTextOrTheCurrentDirectoryRaisesNothing)
{
    for (const std::string& text : {std::string(), root}) {
        SCOPED_TRACE(text);
        list->setDirectory(text);
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(list->directory(), root);
    }
}

TEST_F(DirectoryListTest, ChangesGoToTheDirectoryPart)
{
    struct Case {
        std::string text;
        std::string directory;
    };
    // The cases run in order and build on each other: "inner" resolves only because the step
    // before went to "a", and ".." then leads back from a/inner to a.
    const Case cases[] = {
        {file("a"), file("a")},
        {"inner", file("a/inner")},       // relative to the current directory
        {"..", file("a")},
        {file("A"), file("A")},           // letter case counts
        {file("a/*.txt"), file("a")},     // a wildcard is a file part
        {file("a/*.txt"), file("a")},     // same directory: still raised
        {file("a/inner.txt"), file("a")}, // so is a file's name
        {file("link"), file("link")},     // a link keeps its own name
        {root + "/", root},               // a trailing slash is not the same text
    };
    int expectedChanges = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        list->setDirectory(c.text);
        EXPECT_EQ(changes, ++expectedChanges);
        EXPECT_EQ(list->directory(), c.directory);
        EXPECT_EQ(files.directory(), c.directory);
        // The process's directory has links resolved but the list's does not: after "link" the
        // list says root/link while the process is in root/b.
        EXPECT_EQ(fs::path(test::workingDirectory()), fs::canonical(c.directory));
        EXPECT_EQ(list->entries()[static_cast<std::size_t>(list->currentIndex())].fullPath, c.directory);
    }
    // The directory list never touches the file list's mask.
    EXPECT_EQ(files.mask(), "*.*");
}

// "a" holds one file at first. After late.txt is added, the text with a wildcard names the same
// directory, so the file list still shows one; leaving and coming back reads it again and shows
// two.
TEST_F(DirectoryListTest, TheFileListIsReadOnlyWhenItsDirectoryDiffers)
{
    list->setDirectory(file("a"));
    ASSERT_EQ(files.names().size(), 1u);
    test::writeFile(file("a/late.txt"), "x");
    list->setDirectory(file("a/*.txt"));
    EXPECT_EQ(files.names().size(), 1u);
    list->setDirectory(root);
    list->setDirectory(file("a"));
    EXPECT_EQ(files.names().size(), 2u);
}

// Covers a missing directory, absolute and relative, a missing directory part before a wildcard, a
// file used as a directory, and a link to nothing. All give the same code and message.
TEST_F(DirectoryListTest, AMissingDirectoryRaisesAndChangesNothing)
{
    const auto before = shown(*list);
    const std::string cwd = test::workingDirectory();
    for (const std::string& text : {file("missing"), file("missing/*.txt"), file("file.txt/x"), file("dangling"),
                                   std::string("missing")}) {
        SCOPED_TRACE(text);
        try {
            list->setDirectory(text);
            // Does not end the test, so the state checks below and the remaining texts still run.
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.code(), io::kPathNotFound);
            EXPECT_EQ(error.message(), programText("不正なファイル名です"));
        }
        EXPECT_EQ(list->directory(), root);
        EXPECT_EQ(shown(*list), before);
        EXPECT_EQ(files.directory(), root);
        EXPECT_EQ(test::workingDirectory(), cwd);
        EXPECT_EQ(changes, 0);
    }
}

// The entries are a snapshot until update is called. The new "c" sorts between "b" and "link", so
// it appears second from the end.
TEST_F(DirectoryListTest, UpdateShowsNewSubdirectories)
{
    fs::create_directory(file("c"));
    EXPECT_EQ(list->entries().back().name, "link");
    list->update();
    EXPECT_EQ(list->entries().back().name, "link");
    EXPECT_EQ(list->entries()[list->entries().size() - 2].name, "c");
}

// Two "drives" inside the temporary directory.
class DirectoryListDrives : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"one/sub", "two/deep"})
            fs::create_directories(root + "/" + name);
        // Starts below the mount point, so that coming back to this drive can be told apart from
        // simply entering it at the top.
        ASSERT_EQ(::chdir((root + "/one/sub").c_str()), 0);
        list.emplace(drives);
        list->onChange = [this] { ++changes; };
    }
    test::KeepWorkingDirectory keep;
    test::TempDir temp;
    std::string root = fs::canonical(temp.path()).string();
    std::string one = root + "/one", two = root + "/two", gone = root + "/gone";
    // Lines in the form of the system's mount table: device, mount point, type, options and two
    // numbers. The third mount point is never created, which makes it a drive that cannot be
    // entered.
    DriveList drives = DriveList::fromMountsText("/dev/a " + one + " ext4 rw 0 0\n/dev/b " + two
                                                 + " ext4 rw 0 0\n/dev/c " + gone + " vfat rw 0 0\n");
    std::optional<DirectoryList> list;
    int changes = 0;
};

TEST_F(DirectoryListDrives, ADriveChangeGoesToTheDirectoryLastUsedThere)
{
    EXPECT_EQ(list->drive(), one);
    struct Step {
        std::string drive; // empty: set the directory instead
        std::string directory;
        int changes;
    };
    // Each drive remembers its own last directory: two is first entered at its mount point, then
    // at two/deep once setDirectory has been there. Choosing the drive already in use leaves the
    // count at 3.
    const Step steps[] = {
        {two, two, 1},               // at first the mount point
        {"", two + "/deep", 2},
        {one, one + "/sub", 3},      // where the list started
        {one, one + "/sub", 3},      // the same drive: nothing
        {two, two + "/deep", 4},
        {"/", "/", 5},
        {two, two + "/deep", 6},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.drive + " " + step.directory);
        if (step.drive.empty())
            list->setDirectory(step.directory);
        else
            list->setDrive(step.drive);
        EXPECT_EQ(list->directory(), step.directory);
        EXPECT_EQ(changes, step.changes);
    }
}

// The drive is left before its directory is removed, so only the remembered path is stale. Coming
// back then succeeds at the mount point instead of raising.
TEST_F(DirectoryListDrives, AGoneLastDirectoryFallsBackToTheMountPoint)
{
    list->setDirectory(two + "/deep");
    list->setDrive(one);
    fs::remove(two + "/deep");
    list->setDrive(two);
    EXPECT_EQ(list->directory(), two);
}

// Here the mount point itself is missing, so there is nothing to fall back to. The error is the
// one for drives, not the path error that setDirectory gives, and the old drive and directory stay
// in use.
TEST_F(DirectoryListDrives, ADriveThatCannotBeEnteredRaisesAndChangesNothing)
{
    const std::string cwd = test::workingDirectory();
    try {
        list->setDrive(gone);
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.code(), io::kInvalidDrive);
        EXPECT_EQ(error.message(), programText("無効なドライブです"));
    }
    EXPECT_EQ(list->directory(), one + "/sub");
    EXPECT_EQ(list->drive(), one);
    EXPECT_EQ(test::workingDirectory(), cwd);
    EXPECT_EQ(changes, 0);
}

} // namespace
} // namespace merivand
