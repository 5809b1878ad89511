#include "platform/CodePage.h"
#include "platform/DirectoryList.h"
#include "platform/DriveList.h"
#include "platform/DosMask.h"
#include "platform/Errors.h"
#include "platform/FileList.h"
#include "platform/FileNames.h"
#include "platform/OpenDirectory.h"

#include "platform/KeepWorkingDirectory.h"
#include "support/SpecialFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace merivand {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

Names namesOf(const std::vector<ShortString>& names)
{
    Names result;
    for (const auto& name : names)
        result.push_back(name.bytes());
    return result;
}

Names namesOf(const FileList& list) { return namesOf(list.names()); }

// A directory as canonical path, so that it compares with what the
// process reports.
struct Fixture {
    test::TempDir temp;
    std::string path = fs::canonical(temp.path()).string();
    std::string file(std::string_view name) const { return path + "/" + std::string(name); }
    void touch(std::string_view name) const { test::writeFile(file(name), "x\n"); }
};

using test::makeSocket;

// Regular files, and everything a file list must leave out.
class FileListSpecials : public ::testing::Test {
protected:
    void SetUp() override
    {
        setActiveCodePage(CodePage::ShiftJis);
        for (const char* name : {"notes.txt", "memo.TXT", "abc.doc", "README", ".hidden", ".hidden.txt"})
            dir.touch(name);
        ASSERT_EQ(::mkfifo(dir.file("pipe.txt").c_str(), 0600), 0);
        makeSocket(dir.file("sock.txt"));
        fs::create_symlink("pipe.txt", dir.file("pipelink.txt"));
        fs::create_symlink("nowhere", dir.file("broken.txt"));
        fs::create_symlink("loop.txt", dir.file("loop.txt"));
        fs::create_symlink("notes.txt", dir.file("link.txt"));
        fs::create_directory(dir.file("folder.txt"));
        fs::create_directory_symlink("folder.txt", dir.file("folderlink.txt"));
        dir.touch("\xE6\x97\xA5\xE6\x9C\xAC.txt");       // 日本.txt
        dir.touch("caf\xC3\xA9.txt");                    // no Shift JIS form
        // A device, where the tests may make one.
        (void)::mknod(dir.file("null.txt").c_str(), S_IFCHR | 0600, ::makedev(1, 3));
    }
    Fixture dir;
};

TEST_F(FileListSpecials, ListsOnlyRegularVisibleFilesAndLinksToThem)
{
    // Listed under a timeout: a listing that opened the FIFO would wait for
    // a writer for ever.
    auto listing = std::async(std::launch::async, [&] { return readFileNames(dir.path, "*.*"); });
    if (listing.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        // Give the stuck reader its writer so that the test can end.
        ::close(::open(dir.file("pipe.txt").c_str(), O_RDWR));
        FAIL() << "listing the directory waited on the FIFO";
    }
    const Names expected = {"abc.doc", "link.txt", "memo.TXT", "notes.txt", "README",
                            "\x93\xFA\x96\x7B.txt"}; // 日本.txt in Shift JIS
    EXPECT_EQ(namesOf(listing.get()), expected);
}

TEST_F(FileListSpecials, FileListHoldsTheSameNames)
{
    FileList list;
    list.setDirectory(dir.path);
    EXPECT_EQ(namesOf(list), (Names{"abc.doc", "link.txt", "memo.TXT", "notes.txt", "README",
                                    "\x93\xFA\x96\x7B.txt"}));
    list.setMask("*.TXT");
    EXPECT_EQ(namesOf(list), (Names{"link.txt", "memo.TXT", "notes.txt", "\x93\xFA\x96\x7B.txt"}));
}

TEST(FileList, MaskPatternsAreListedOneAfterTheOtherAndSorted)
{
    Fixture dir;
    for (const char* name : {"a.txt", "B.TXT", "abc", "c.doc"})
        dir.touch(name);
    struct Case {
        const char* mask;
        Names names;
    };
    const Case cases[] = {
        // "a.txt" matches both patterns and is there twice.
        {"*.TXT;A*", {"a.txt", "a.txt", "abc", "B.TXT"}},
        {"A*;*.TXT", {"a.txt", "a.txt", "abc", "B.TXT"}},
        {"*.*", {"a.txt", "abc", "B.TXT", "c.doc"}},
        {"*.*;*.*", {"a.txt", "a.txt", "abc", "abc", "B.TXT", "B.TXT", "c.doc", "c.doc"}},
        {"*.doc", {"c.doc"}},
        {"*.xls", {}},
        {"", {"a.txt", "abc", "B.TXT", "c.doc"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        EXPECT_EQ(namesOf(readFileNames(dir.path, c.mask)), c.names);
    }
}

TEST(FileList, SortsIgnoringCaseWithTiesByBytes)
{
    Fixture dir;
    for (const char* name : {"b", "A", "a", "B", "a1", "A0", "_z", "0"})
        dir.touch(name);
    EXPECT_EQ(namesOf(readFileNames(dir.path, "*.*")), (Names{"0", "A", "a", "A0", "a1", "B", "b", "_z"}));
}

// Names that share their first eight bytes, or differ in them only in
// letter case, or are shorter than eight, come in the order of nameLess.
TEST(FileList, ManyNamesSortAsNameLessOrdersThem)
{
    test::TempDir dir;
    Names names;
    for (const char* start : {"abcdefgh", "ABCDEFGH", "abcdefg", "AbCdEfGh", "abc", "ABC", "report2026-"})
        for (const char* end : {"", "1", "a", "A", "_", "10.txt", "9.TXT"})
            names.push_back(std::string(start) + end);
    for (const std::string& name : names)
        test::writeFile(dir.file(name), "");
    std::sort(names.begin(), names.end(), nameLess);
    EXPECT_EQ(namesOf(readFileNames(dir.path(), "*.*")), names);
}

// A directory of many names, as the listing of a large one sorts them:
// numbered names, case pairs, names sharing sixteen bytes and more,
// Japanese names; each twice where two patterns match it.
TEST(FileList, AManyNamedDirectorySortsAsNameLessOrdersThem)
{
    setActiveCodePage(CodePage::ShiftJis);
    test::TempDir dir;
    Names names;
    for (int i = 0; i < 150; ++i) {
        const std::string number = std::to_string(i);
        for (const std::string& name : {"text" + number + ".txt", "TEXT" + number + ".TXT",
                                        "report-2026-12-2" + number, "Report-2026-12-2" + number + ".txt"})
            names.push_back(name);
    }
    for (const std::string& name : names)
        test::writeFile(dir.file(name), "");
    // 日本.txt and 日本A.txt, named in UTF-8 on the host
    for (const char* japanese : {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "\xE6\x97\xA5\xE6\x9C\xAC" "A.txt"})
        test::writeFile(dir.file(japanese), "");
    names.push_back("\x93\xFA\x96\x7B.txt");
    names.push_back("\x93\xFA\x96\x7B" "A.txt");
    Names twice = names;
    for (const std::string& name : names)
        if (name.ends_with(".txt") || name.ends_with(".TXT"))
            twice.push_back(name);
    std::sort(names.begin(), names.end(), nameLess);
    std::sort(twice.begin(), twice.end(), nameLess);
    EXPECT_EQ(namesOf(readFileNames(dir.path(), "*.*")), names);
    EXPECT_EQ(namesOf(readFileNames(dir.path(), "*.txt;*.*")), twice);
    const auto open = OpenDirectory::open(dir.path());
    ASSERT_TRUE(open);
    EXPECT_EQ(namesOf(readWalkedDirectory(*open, "*.*", deviceOf(dir.path()).value())->files.names), names);
}

TEST(FileList, NamesThatCannotBeAWorkFileLineAreLeftOut)
{
    // A CR or 0x1A would end the hit location's line early; an LF would not.
    Fixture dir;
    for (const char* name : {"cr\rname", "eof\x1Aname", "lf\nname", "plain"})
        dir.touch(name);
    fs::create_directory(dir.file("sub\rdir"));
    EXPECT_EQ(namesOf(readFileNames(dir.path, "*.*")), (Names{"lf\nname", "plain"}));
    EXPECT_TRUE(readSubdirectoryNames(dir.path).empty());
}

// A CR or a 0x1A anywhere leaves a name out, at whatever place it has
// among the eight-byte words of a name of any length; the same names
// without it are listed.
TEST(FileList, ALineEndAnywhereInANameLeavesItOut)
{
    setActiveCodePage(CodePage::ShiftJis);
    test::TempDir dir;
    Names listed;
    for (const std::size_t length : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 24u}) {
        const std::string plain(length, 'x');
        listed.push_back(plain);
        for (std::size_t at = 0; at < length; ++at)
            for (const char lineEnd : {'\r', '\x1A'}) {
                std::string name = plain;
                name[at] = lineEnd;
                test::writeFile(dir.file(name), "");
            }
    }
    for (const std::string& name : listed)
        test::writeFile(dir.file(name), "");
    test::writeFile(dir.file("\xE6\x97\xA5\r"), ""); // 日 and a CR
    EXPECT_EQ(namesOf(readFileNames(dir.path(), "*.*")), listed);
}

// A directory of exactly `length` bytes inside `base`, made of components
// short enough for any file system.
std::string directoryOfLength(const std::string& base, std::size_t length)
{
    std::string path = base;
    while (path.size() < length) {
        const std::size_t left = length - path.size() - 1; // after the "/"
        // Never leave a rest that cannot be a component of its own.
        const std::size_t step = left <= 100 ? left : std::min<std::size_t>(100, left - 2);
        path += "/" + std::string(step, 'd');
    }
    fs::create_directories(path);
    return path;
}

// Every file is listed whatever the length of its path: a hit location is
// written whole, so neither the directory's length nor the file's (which
// gives its largest line number) leaves a name out.  The names are as long
// as the host takes, and the rows go past 255 bytes of path, and past the
// room that a 255-byte hit location would have left.
TEST(FileList, EveryNameIsListedWhateverTheLengthOfItsPath)
{
    Fixture dir;
    ASSERT_LT(dir.path.size() + 2, 200u);
    const struct {
        const char* name;
        off_t bytes;
    } lengths[] = {
        {"empty", 0},
        {"9 bytes", 9},
        {"999,999,999 bytes", 999'999'999},
    };
    for (const std::size_t directoryLength : {200u, 250u, 253u, 300u, 1000u, 3500u}) {
        const std::string base = dir.file("at" + std::to_string(directoryLength));
        fs::create_directory(base);
        const std::string directory = directoryOfLength(base, directoryLength);
        ASSERT_EQ(directory.size(), directoryLength);
        for (const auto& length : lengths) {
            SCOPED_TRACE(std::to_string(directoryLength) + " bytes of directory, file of " + length.name);
            for (const auto& entry : fs::directory_iterator(directory))
                fs::remove(entry.path());
            const Names names{"a", std::string(255, 'g')};
            for (const std::string& name : names)
                ASSERT_TRUE(test::makeSparseFile(directory + "/" + name, length.bytes));
            const FileListing listing = listFiles(directory, "*.*");
            EXPECT_EQ(namesOf(listing.names), names);
            EXPECT_EQ(listing.readError, 0);
        }
    }
}

TEST(FileList, AnUnreadableDirectoryListsNothingAndNotesWhy)
{
    Fixture dir;
    dir.touch("plain");
    struct {
        const char* name;
        std::string directory;
        int readError;
    } cases[] = {
        {"missing", dir.file("missing"), ENOENT},
        {"a file", dir.file("plain"), ENOTDIR},
        {"readable", dir.path, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FileListing listing = listFiles(c.directory, "*.*");
        EXPECT_EQ(listing.names.empty(), c.readError != 0);
        EXPECT_EQ(listing.readError, c.readError);
    }
}

// The walk's readings of `directory`, opened as the walk opens it; nothing
// when it cannot be opened.
std::optional<WalkedDirectory> readWalkedDirectory(const std::string& directory, const char* mask, dev_t device)
{
    const auto open = OpenDirectory::open(directory);
    return open ? merivand::readWalkedDirectory(*open, mask, device) : std::nullopt;
}

std::optional<std::vector<std::string>> readWalkedSubdirectoryNames(const std::string& directory, dev_t device)
{
    const auto open = OpenDirectory::open(directory);
    return open ? merivand::readWalkedSubdirectoryNames(*open, device) : std::nullopt;
}

// One reading for a walk gives the file listing listFiles gives and the
// subdirectories readWalkedSubdirectoryNames gives, for every mask: here
// in a directory of every kind of entry, one of a long path, and one
// without a subdirectory.
TEST_F(FileListSpecials, AWalkedDirectoryIsListedAsTheFileListAndTheWalkListIt)
{
    fs::create_directory(dir.file("sub"));
    fs::create_directory(dir.file(".hiddendir"));
    const std::string deep = directoryOfLength(dir.file("deep"), 300);
    ASSERT_TRUE(test::makeSparseFile(deep + "/short", 5));
    ASSERT_TRUE(test::makeSparseFile(deep + "/" + std::string(20, 'f'), 5));
    const dev_t device = deviceOf(dir.path).value();
    struct Case {
        std::string directory;
        const char* mask;
        Names subdirectories;
    };
    const Case cases[] = {
        {dir.path, "*.*", {"deep", "folder.txt", "sub"}},
        {dir.path, "*.TXT;*.*", {"deep", "folder.txt", "sub"}},
        {dir.path, "s*", {"deep", "folder.txt", "sub"}},
        {dir.path, "*.none", {"deep", "folder.txt", "sub"}},
        {deep, "*.*", {}},
        {dir.file("sub"), "*.*", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.directory + " " + c.mask);
        const std::optional<WalkedDirectory> walked = readWalkedDirectory(c.directory, c.mask, device);
        ASSERT_TRUE(walked);
        const FileListing listing = listFiles(c.directory, c.mask);
        EXPECT_EQ(namesOf(walked->files.names), namesOf(listing.names));
        EXPECT_EQ(walked->files.readError, 0);
        EXPECT_EQ(walked->subdirectories, c.subdirectories);
        EXPECT_EQ(walked->subdirectories, readWalkedSubdirectoryNames(c.directory, device));
    }
    // What the comparisons stand on: the long path lists every file.
    EXPECT_EQ(namesOf(readWalkedDirectory(deep, "*.*", device)->files.names), (Names{std::string(20, 'f'), "short"}));
    // Another file system's directories are not entered; a directory that
    // cannot be listed gives nothing.
    EXPECT_TRUE(readWalkedDirectory(dir.path, "*.*", device + 1)->subdirectories.empty());
    EXPECT_FALSE(readWalkedDirectory(dir.file("missing"), "*.*", device));
    EXPECT_FALSE(readWalkedDirectory(dir.file("notes.txt"), "*.*", device));
}

// In the UTF-8 code page every name has its own bytes as its form: the
// name without a Shift JIS form is listed too.
TEST_F(FileListSpecials, InUtf8EveryNameIsListedAsItIs)
{
    setActiveCodePage(CodePage::Utf8);
    const Names names = namesOf(readFileNames(dir.path, "*.*"));
    setActiveCodePage(CodePage::ShiftJis);
    EXPECT_EQ(names, (Names{"abc.doc", "caf\xC3\xA9.txt", "link.txt", "memo.TXT", "notes.txt", "README",
                            "\xE6\x97\xA5\xE6\x9C\xAC.txt"}));
}

TEST(FileList, SelectionAndFullPath)
{
    Fixture dir;
    for (const char* name : {"x.txt", "y.txt"})
        dir.touch(name);
    FileList list;
    list.setDirectory(dir.path);
    EXPECT_EQ(list.selectedIndex(), 0); // a fresh read selects the first entry
    struct Case {
        int index;
        int selected;
        std::string fullPath;
    };
    const Case cases[] = {
        {1, 1, dir.file("y.txt")},
        {0, 0, dir.file("x.txt")},
        {2, -1, ""}, // past the last entry: nothing selected
        {-1, -1, ""},
        {7, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        list.select(c.index);
        EXPECT_EQ(list.selectedIndex(), c.selected);
        EXPECT_EQ(list.selectedFullPath(), c.fullPath);
    }
    list.setMask("*.none");
    EXPECT_EQ(list.selectedIndex(), -1);

    FileList root;
    test::KeepWorkingDirectory keep;
    root.setDirectory("/");
    root.setMask("*");
    if (!root.names().empty()) {
        EXPECT_EQ(root.selectedFullPath(), "/" + root.names()[0].bytes());
    }
}

TEST(FileList, TheSameDirectoryIsNotReadAgain)
{
    Fixture dir;
    dir.touch("first");
    FileList list;
    list.setDirectory(dir.path);
    int changes = 0;
    list.onChange = [&] { ++changes; };
    dir.touch("second");
    list.setDirectory(dir.path);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(namesOf(list), (Names{"first"}));
    list.reread();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(namesOf(list), (Names{"first", "second"}));
}

TEST(FileList, SelectingRaisesTheSelectionHookWhenThereIsOne)
{
    Fixture dir;
    dir.touch("x");
    dir.touch("y");
    FileList list;
    list.setDirectory(dir.path);
    int changes = 0, selections = 0;
    list.onChange = [&] { ++changes; };
    list.select(1);
    EXPECT_EQ(changes, 1); // no selection hook: the change hook
    list.onSelectionChange = [&] { ++selections; };
    list.select(0);
    list.select(5);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(selections, 2);
    list.reread(); // new names: the change hook
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(selections, 2);
}

// A file list linked to a directory list, on a tree with two directories.
class FileListApplyPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        setActiveCodePage(CodePage::ShiftJis);
        fs::create_directories(dir.file("docs/old"));
        for (const char* name : {"a.txt", "b.TXT", "c.doc", "docs/d.txt", "docs/e.doc", "docs/f.log"})
            dir.touch(name);
        ASSERT_EQ(::chdir(dir.path.c_str()), 0);
        directories.emplace(drives);
        directories->setFileList(&files);
        directories->onChange = [this] { ++directoryChanges; };
    }
    test::KeepWorkingDirectory keep;
    Fixture dir;
    DriveList drives = DriveList::fromMountsText("");
    FileList files;
    std::optional<DirectoryList> directories;
    int directoryChanges = 0;
};

TEST_F(FileListApplyPath, EmptyTextOrTheSelectedEntryChangesNothing)
{
    files.select(1);
    for (const std::string& text : {std::string(), dir.file("b.TXT")}) {
        SCOPED_TRACE(text);
        files.applyPath(text);
        EXPECT_EQ(files.mask(), "*.*");
        EXPECT_EQ(files.selectedIndex(), 1);
        EXPECT_EQ(directoryChanges, 0);
    }
}

TEST_F(FileListApplyPath, AWildcardBecomesTheMask)
{
    files.applyPath(dir.file("docs/*.DOC"));
    EXPECT_EQ(directories->directory(), dir.file("docs"));
    EXPECT_EQ(files.directory(), dir.file("docs"));
    EXPECT_EQ(files.mask(), "*.DOC");
    EXPECT_EQ(namesOf(files), (Names{"e.doc"}));
    EXPECT_EQ(directoryChanges, 1);
    EXPECT_EQ(fs::path(test::workingDirectory()), fs::path(dir.file("docs")));

    // The mask stays when the directory changes afterwards.
    directories->setDirectory(dir.path);
    EXPECT_EQ(namesOf(files), (Names{"c.doc"}));
}

TEST_F(FileListApplyPath, AWildcardInTheSameDirectoryStillRaisesTheChange)
{
    files.applyPath("*.txt");
    EXPECT_EQ(directories->directory(), dir.path);
    EXPECT_EQ(namesOf(files), (Names{"a.txt", "b.TXT"}));
    EXPECT_EQ(directoryChanges, 1);
}

TEST_F(FileListApplyPath, AnExistingFileGetsSelected)
{
    struct Case {
        std::string text;
        std::string directory;
        std::string mask;
        Names names;
        int selected;
    };
    const Case cases[] = {
        {dir.file("docs/e.doc"), dir.file("docs"), "*.*", {"d.txt", "e.doc", "f.log"}, 1},
        {dir.file("c.doc"), dir.path, "*.*", {"a.txt", "b.TXT", "c.doc"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        files.applyPath(c.text);
        EXPECT_EQ(files.directory(), c.directory);
        EXPECT_EQ(files.mask(), c.mask);
        EXPECT_EQ(namesOf(files), c.names);
        EXPECT_EQ(files.selectedIndex(), c.selected);
        EXPECT_EQ(files.selectedFullPath(), c.text);
    }
}

TEST_F(FileListApplyPath, AFileTheMaskLeavesOutBecomesTheMask)
{
    files.setMask("*.txt");
    files.applyPath(dir.file("docs/f.log"));
    EXPECT_EQ(files.mask(), "f.log");
    EXPECT_EQ(namesOf(files), (Names{"f.log"}));
    EXPECT_EQ(files.selectedFullPath(), dir.file("docs/f.log"));
}

TEST_F(FileListApplyPath, ADirectoryMovesBothListsAndKeepsTheMask)
{
    files.setMask("*.log");
    files.applyPath(dir.file("docs"));
    EXPECT_EQ(directories->directory(), dir.file("docs"));
    EXPECT_EQ(files.mask(), "*.log");
    EXPECT_EQ(namesOf(files), (Names{"f.log"}));
}

TEST_F(FileListApplyPath, AMissingDirectoryRaisesAndChangesNothing)
{
    files.select(1);
    const std::string before = test::workingDirectory();
    for (const std::string& text : {dir.file("nope/*.txt"), dir.file("nope"), dir.file("a.txt/x")}) {
        SCOPED_TRACE(text);
        try {
            files.applyPath(text);
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.code(), io::kPathNotFound);
        }
        EXPECT_EQ(files.directory(), dir.path);
        EXPECT_EQ(files.mask(), "*.*");
        EXPECT_EQ(files.selectedIndex(), 1);
        EXPECT_EQ(directories->directory(), dir.path);
        EXPECT_EQ(directoryChanges, 0);
        EXPECT_EQ(test::workingDirectory(), before);
    }
}

TEST(FileList, UnlinkedItMovesItself)
{
    test::KeepWorkingDirectory keep;
    Fixture dir;
    fs::create_directory(dir.file("sub"));
    dir.touch("sub/x.c");
    dir.touch("sub/y.h");
    FileList list;
    list.setDirectory(dir.path);
    list.applyPath(dir.file("sub/*.h"));
    EXPECT_EQ(list.directory(), dir.file("sub"));
    EXPECT_EQ(namesOf(list), (Names{"y.h"}));
}

TEST(FileList, LinksEndWithEitherSide)
{
    test::KeepWorkingDirectory keep;
    DriveList drives = DriveList::fromMountsText("");
    auto directories = std::make_unique<DirectoryList>(drives);
    {
        FileList files;
        directories->setFileList(&files);
        EXPECT_EQ(files.directoryList(), directories.get());
        EXPECT_EQ(files.directory(), directories->directory());
    }
    EXPECT_EQ(directories->fileList(), nullptr);
    FileList files;
    directories->setFileList(&files);
    directories.reset();
    EXPECT_EQ(files.directoryList(), nullptr);
}

} // namespace
} // namespace merivand
