/*
 * Checks how error codes become messages in the program's code page, and how a host errno becomes
 * one of those codes. Readable literals go through programText before they are compared with the
 * bytes that the error classes return. The errno tests start from bare error numbers, go on to
 * paths whose directories decide what ENOENT means and to opens that really fail, and end with the
 * exception that carries code and message together.
 */
#include "platform/CodePage.h"
#include "platform/Errors.h"
#include "support/TempDir.h"

#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace merivand {
namespace {

// Codes without a text of their own, here 0, 1, 103 and -7, get the general text with the number
// in brackets. An EInOutError made from a code alone carries the same text as inOutMessage.
TEST(Errors, MessageTableGivesEachCodeItsText)
{
    struct Case {
        int code;
        const char* message;
    } const cases[] = {
        {2, "ファイルが見つかりません"},
        {3, "不正なファイル名です"},
        {4, "オープンしたファイルが多すぎます"},
        {5, "ファイルへのアクセスが拒否されました"},
        {15, "無効なドライブです"},
        {100, "ファイルの末尾以降を読み込みました"},
        {101, "ディスクがいっぱいです"},
        {106, "入力値が数値ではありません"},
        {0, "I/O エラー (0)"},
        {1, "I/O エラー (1)"},
        {103, "I/O エラー (103)"},
        {-7, "I/O エラー (-7)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(inOutMessage(c.code), programText(c.message));
        const EInOutError error(c.code);
        EXPECT_EQ(error.code(), c.code);
        EXPECT_EQ(error.message(), programText(c.message));
    }
}

TEST(Errors, MessagesAreShiftJisBytes)
{
    // "I/O エラー (5)" as the program's code page holds it.
    EXPECT_EQ(inOutMessage(99), "I/O \x83\x47\x83\x89\x81\x5B (99)");
    EXPECT_EQ(EOutOfResources().message(), programText("行を挿入できません"));
    // Written out as bytes, so that the check does not rest on programText, which the line above
    // uses for the same text.
    EXPECT_EQ(EOutOfResources().message(), "\x8D\x73\x82\xF0\x91\x7D\x93\xFC\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1");
}

TEST(Errors, ConvertErrorNamesTheTextByteForByte)
{
    struct Case {
        std::string text;
        // Only the fixed ending goes through programText; the quoted text is joined on as raw
        // bytes. An empty text still gets its pair of quotes.
        std::string expected;
    } const cases[] = {
        {"abc", "'abc'" + programText(" は整数ではありません")},
        {"", "''" + programText(" は整数ではありません")},
        // Bytes that are no valid text of the code page stay as they are.
        {"\x93\xFA\x80", "'\x93\xFA\x80'" + programText(" は整数ではありません")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EConvertError(c.text).message(), c.expected);
    }
}

// A search string the code page cannot hold: the error box and the terminal
// name the character itself and its code point, the program-bytes message
// (which Shift JIS could not hold the character in) the code point.
TEST(Errors, AnUnsearchableCharacterIsNamed)
{
    // The code page is shared by the whole process, so it is put back after the loop. A failed
    // EXPECT does not leave the test, so the restoring call is still reached.
    const CodePage saved = activeCodePage();
    setActiveCodePage(CodePage::ShiftJis);
    struct Case {
        const char* character;
        // At least four hex digits: 0xE9 is padded to U+00E9, while 0x20BB7 keeps its five.
        const char* name;
    } const cases[] = {{"\ud55c", "U+D55C"}, {"\u00e9", "U+00E9"}, {"\U00020bb7", "U+20BB7"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EUnsearchableCharacter error(c.character);
        const std::string rest = " \u306f\u73fe\u5728\u306e\u30b3\u30fc\u30c9\u30da\u30fc\u30b8 (Shift JIS) "
                                 "\u3067\u8868\u305b\u306a\u3044\u305f\u3081\u691c\u7d22\u3067\u304d\u307e\u305b\u3093"
                                 "\u3002CodePage=65001 \u306b\u3059\u308b\u3068\u691c\u7d22\u3067\u304d\u307e\u3059";
        EXPECT_EQ(error.shownMessage(), "\"" + std::string(c.character) + "\" (" + c.name + ")" + rest);
        // message() holds code page bytes and is turned back into UTF-8 to compare with the
        // literal. It starts at the code point, without the quoted character.
        EXPECT_EQ(toDisplayUtf8(error.message()), c.name + rest);
    }
    setActiveCodePage(saved);
}

TEST(Errors, ErrnoMapsToTableCodes)
{
    test::TempDir dir;
    const std::string present = dir.file("missing.txt");
    struct Case {
        int error;
        // Errors without a table code come back as their own number, as the last three rows show.
        int expected;
    } const cases[] = {
        {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {EMFILE, 4}, {ENFILE, 4},   {EACCES, 5},
        {EPERM, 5},   {EROFS, 5},        {EISDIR, 5}, {ETXTBSY, 5},  {ENOSPC, 101},
        {EDQUOT, 101}, {EFBIG, 101},     {EIO, EIO},  {EBUSY, EBUSY}, {ELOOP, ELOOP},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(inOutCodeForErrno(c.error, present), c.expected);
    }
}

TEST(Errors, MissingEntryIsFileOrPathByItsDirectory)
{
    test::TempDir dir;
    test::writeFile(dir.file("plain"), "x");
    struct Case {
        // The parent directory decides: 2 if it exists, 3 if not. For "a/b/c" the parent "a/b" is
        // missing, so 3.
        std::string path;
        int expected;
    } const cases[] = {
        {dir.file("missing.txt"), 2},
        {dir.file("nodir/missing.txt"), 3},
        {dir.file("a/b/c"), 3},
        {"/merivand-no-such-file", 2},  // directory "/"
        {"merivand-no-such-file", 2},   // current directory
        {dir.path() + "/missing/", 2},  // trailing slash: still the temp dir
        {dir.file("plain/missing"), 3}, // a file where a directory should be
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(inOutCodeForErrno(ENOENT, c.path), c.expected);
    }
}

TEST(Errors, RealOpenFailuresMapAsTheUserSeesThem)
{
    test::TempDir dir;
    const std::string missing = dir.file("none.txt");
    ASSERT_LT(::open(missing.c_str(), O_RDONLY), 0);
    // errno is read straight after the failed open, because later library calls may overwrite it;
    // the path string is therefore built beforehand.
    EXPECT_EQ(inOutCodeForErrno(errno, missing), io::kFileNotFound);

    const std::string deep = dir.file("none/none.txt");
    ASSERT_LT(::open(deep.c_str(), O_RDONLY), 0);
    EXPECT_EQ(inOutCodeForErrno(errno, deep), io::kPathNotFound);
}

TEST(Errors, HostErrorWithoutCodeShowsItsOwnNumber)
{
    // EIO is 5 and EINTR 4 on this host, numbers the table gives other
    // meanings; the message must still name the host error.
    struct Case {
        int error;
        int expectedCode;
        // The code alone does not settle the text: EIO and EACCES both give code 5, but EIO must
        // show "I/O エラー (5)" and EACCES the table's text.
        std::string expectedMessage;
    } const cases[] = {
        {EIO, EIO, programText("I/O エラー (") + std::to_string(EIO) + ")"},
        {EINTR, EINTR, programText("I/O エラー (") + std::to_string(EINTR) + ")"},
        {EBUSY, EBUSY, programText("I/O エラー (") + std::to_string(EBUSY) + ")"},
        {EACCES, 5, programText("ファイルへのアクセスが拒否されました")},
        {ENOSPC, 101, programText("ディスクがいっぱいです")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        const EInOutError error = inOutErrorForErrno(c.error, "/");
        EXPECT_EQ(error.code(), c.expectedCode);
        EXPECT_EQ(error.message(), c.expectedMessage);
        try {
            throwInOutError(c.error, "/");
            // Without this line a call that returned normally would pass unnoticed, since the
            // checks in the handler would not run.
            ADD_FAILURE() << "nothing thrown";
        } catch (const EInOutError& thrown) {
            EXPECT_EQ(thrown.code(), c.expectedCode);
            EXPECT_EQ(thrown.message(), c.expectedMessage);
        }
    }
}

} // namespace
} // namespace merivand
