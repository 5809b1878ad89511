/*
 * Pins down how paths are made absolute, joined and split into drive, directory and file part. The
 * first two tests work on text alone, so the paths in them need not exist. The fixture tests run
 * against a small real tree, because whether a last component is a directory or a file shows only
 * on disk. There, splitPath has to leave the process's working directory as it was, while
 * enterDirectory moves it.
 */
#include "platform/CodePage.h"
#include "platform/DriveList.h"
#include "platform/Errors.h"
#include "platform/PathParts.h"

#include "platform/KeepWorkingDirectory.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace merivand {
namespace {

using test::TempDir;

TEST(PathParts, AbsolutePathResolvesDotsByName)
{
    struct Case {
        const char* text;
        const char* base;
        const char* expected;
    };
    const Case cases[] = {
        {"/usr/lib", "/home", "/usr/lib"},
        {"docs", "/home/u", "/home/u/docs"},
        {"docs/", "/home/u", "/home/u/docs"},
        {"./docs/./a", "/home/u", "/home/u/docs/a"},
        {"..", "/home/u", "/home"},
        {"../..", "/home/u", "/"},
        {"../../../..", "/home/u", "/"}, // ".." of the root is the root
        {"//usr///lib//", "/", "/usr/lib"},
        {"/", "/home", "/"},
        {"", "/home/u", "/home/u"},
        {"a/../b", "/", "/b"},
        {"Docs", "/home/U", "/home/U/Docs"}, // letter case stays
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + c.base);
        EXPECT_EQ(absolutePath(c.text, c.base), c.expected);
    }
}

TEST(PathParts, JoinAddsOneSlash)
{
    // The rows with bytes from 0x80 up depend on this code page: 0x95 0x5C is one character whose
    // second byte equals an ASCII backslash, while 0x81 followed by "/" is no pair, so that slash
    // counts as the separator and no second one is added.
    setActiveCodePage(CodePage::ShiftJis);
    struct Case {
        const char* directory;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"/home/u", "a.txt", "/home/u/a.txt"},
        {"/", "a.txt", "/a.txt"},
        {"/home/u/", "a.txt", "/home/u/a.txt"},
        {"/\x95\x5C", "a", "/\x95\x5C/a"}, // a trail byte is never a separator
        {"/\x95\x5C/", "a", "/\x95\x5C/a"},
        {"/x\x81/", "a", "/x\x81/a"}, // no second byte below 0x40: "/" is itself
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(joinDirectoryAndName(c.directory, c.name), c.expected);
    }
    // However long: the host takes paths far past 255 bytes.
    const std::string longDirectory = "/" + std::string(300, 'd');
    EXPECT_EQ(joinDirectoryAndName(longDirectory, "x"), longDirectory + "/x");
}

// `keep` is declared before `dir`, so it is constructed first and destroyed last, after the
// temporary tree. Keep that order: one of the tests leaves the process inside the tree.
class PathPartsOnDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir.file("sub/deeper"));
        test::writeFile(dir.file("sub/memo.txt"), "x");
        test::writeFile(dir.file("top.txt"), "x");
        std::filesystem::create_directory_symlink(dir.file("sub"), dir.file("linked"));
    }
    test::KeepWorkingDirectory keep;
    TempDir dir;
};

TEST_F(PathPartsOnDisk, LastComponentIsAFilePartOnlyForWildcardsAndFiles)
{
    struct Case {
        std::string text;
        std::string directory;
        std::string filePart;
    };
    const std::string d = dir.path();
    const Case cases[] = {
        {d + "/sub", d + "/sub", ""},
        {d + "/sub/", d + "/sub", ""},
        {d + "/sub/deeper", d + "/sub/deeper", ""},
        {d + "/sub/*.TXT", d + "/sub", "*.TXT"},
        {d + "/sub/memo.?xt", d + "/sub", "memo.?xt"},
        {d + "/sub/memo.txt", d + "/sub", "memo.txt"},
        {d + "/top.txt", d, "top.txt"},
        {d + "/linked", d + "/linked", ""}, // a link to a directory is one
        {"sub/*", d + "/sub", "*"},         // relative to the base
        {"memo.txt", d + "/sub", "memo.txt"},
        {"/", "/", ""},
        {"/*.cfg", "/", "*.cfg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Only sub holds memo.txt, so the bare name needs sub as its base to be found as a file.
        const std::string base = c.text == "memo.txt" ? d + "/sub" : d;
        const PathParts parts = splitPath(c.text, base);
        EXPECT_EQ(parts.directory, c.directory);
        EXPECT_EQ(parts.filePart, c.filePart);
        EXPECT_EQ(parts.drive, "/");
    }
}

TEST_F(PathPartsOnDisk, DirectoriesThatCannotBeEnteredRaiseAndTheWorkingDirectoryStays)
{
    struct Case {
        std::string text;
        int code;
    };
    const std::string d = dir.path();
    // Wildcards count only in the last component: "s*" would match sub, but in the middle of a
    // path it is taken as a plain name and not found.
    const Case cases[] = {
        {d + "/missing", io::kPathNotFound},
        {d + "/missing/*.txt", io::kPathNotFound},
        {d + "/missing/deeper", io::kPathNotFound},
        {d + "/top.txt/x", io::kPathNotFound}, // a file on the way
        {d + "/SUB", io::kPathNotFound},       // letter case counts
        {d + "/s*/memo.txt", io::kPathNotFound},
        {d + "/\x81", io::kPathNotFound}, // no host form: a lead byte alone
    };
    // Taken once and compared after each row, so a directory change left behind by a raised error
    // shows up at the row that caused it.
    const std::string before = test::workingDirectory();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            splitPath(c.text, d);
            ADD_FAILURE() << "no error";
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.code(), c.code);
        }
        EXPECT_EQ(test::workingDirectory(), before);
    }
}

TEST_F(PathPartsOnDisk, AMountPointThatCannotBeEnteredIsAnInvalidDrive)
{
    // This directory is named as a mount point below but never created. That is what turns the
    // error into kInvalidDrive, where a missing directory on "/" gives kPathNotFound.
    const std::string drivePath = dir.file("gone");
    const DriveList drives = DriveList::fromMountsText("/dev/sdz1 " + drivePath + " ext4 rw 0 0\n");
    try {
        splitPath(drivePath + "/x", dir.path(), &drives);
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.code(), io::kInvalidDrive);
    }
}

TEST_F(PathPartsOnDisk, SplitReportsTheDriveAndLeavesTheWorkingDirectory)
{
    // The only mount point listed is sub. sub/deeper lies below it and reports it as its drive;
    // top.txt lies outside and falls back to "/", though the text has no line for "/".
    const DriveList drives = DriveList::fromMountsText("/dev/sdz1 " + dir.file("sub") + " ext4 rw 0 0\n");
    const std::string before = test::workingDirectory();
    EXPECT_EQ(splitPath(dir.file("sub/deeper"), "/", &drives).drive, dir.file("sub"));
    EXPECT_EQ(splitPath(dir.file("top.txt"), "/", &drives).drive, "/");
    EXPECT_EQ(test::workingDirectory(), before);
}

TEST_F(PathPartsOnDisk, EnterDirectoryMovesTheProcess)
{
    // Both sides are compared in canonical form, since the temporary path may lead through
    // symbolic links that the system resolves when it reports the working directory.
    enterDirectory(dir.file("sub/deeper"));
    EXPECT_EQ(std::filesystem::path(test::workingDirectory()),
              std::filesystem::canonical(dir.file("sub/deeper")));
    EXPECT_EQ(processDirectory(), std::filesystem::canonical(dir.file("sub/deeper")).string());

    // A failed move has to leave the process where the last successful one put it, so the final
    // check expects sub/deeper again and not the starting directory.
    try {
        enterDirectory(dir.file("nowhere"));
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.code(), io::kPathNotFound);
    }
    EXPECT_EQ(std::filesystem::path(test::workingDirectory()),
              std::filesystem::canonical(dir.file("sub/deeper")));
}

} // namespace
} // namespace merivand
