#include "search/SearchRun.h"

#include "platform/CodePage.h"
#include "support/DebianSamples.h"
#include "support/SearchRunFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace merivand {
namespace {

using test::linesOf;
using test::readFile;
using test::writeFile;

// The bytes of a literal, its NULs included.
template <std::size_t N>
std::string bytes(const char (&literal)[N])
{
    // The length is passed because a constructor given only the pointer would stop at the first
    // NUL, and UTF-16 has one beside each ASCII letter. N counts the literal's closing NUL too, so
    // one is taken off.
    return std::string(literal, N - 1);
}

// The same two lines, ファイル and “License” means, in each encoding.
const std::string kShiftJis = "1 \x83\x74\x83\x40\x83\x43\x83\x8B\r\n\x81\x67License\x81\x68 means\r\n";
const std::string kUtf8 = "1 \xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\n\xE2\x80\x9CLicense\xE2\x80\x9D means\n";
const std::string kEucJp = "1 \xA5\xD5\xA5\xA1\xA5\xA4\xA5\xEB\n\xA1\xC8License\xA1\xC9 means\n";
const std::string kUtf16Le = bytes("\xFF\xFE" "1\0 \0\xD5\x30\xA1\x30\xA4\x30\xEB\x30\r\0\n\0"
                                   "\x1C\x20L\0i\0c\0e\0n\0s\0e\0\x1D\x20 \0m\0e\0a\0n\0s\0\r\0\n\0");
// The literal is split between \0 and 1 because \01 would be read as one octal escape. In the
// little-endian sample the split keeps the 1 out of the hex escape \xFE.
const std::string kUtf16Be = bytes("\xFE\xFF" "\0" "1\0 \x30\xD5\x30\xA1\x30\xA4\x30\xEB\0\r\0\n"
                                   "\x20\x1C\0L\0i\0c\0e\0n\0s\0e\x20\x1D\0 \0m\0e\0a\0n\0s\0\r\0\n");

class SearchEncodings : public test::SearchRunFixture {
protected:
    SearchEncodings()
    {
        setActiveCodePage(CodePage::ShiftJis);
        state.paths.installDir = ShortString(work() + "/");
        writeFile(doc("a-sjis.txt"), kShiftJis);
        writeFile(doc("b-utf8.txt"), kUtf8);
        writeFile(doc("c-euc.txt"), kEucJp);
        writeFile(doc("d-utf16le.txt"), kUtf16Le);
        writeFile(doc("e-utf16be.txt"), kUtf16Be);
        writeFile(doc("f-ascii.txt"), "plain\nthe License\n");
        writeFile(doc("g-binary.bin"), bytes("\x7F" "ELF\0\0\0 License \x83\x74\x83\x40\x83\x43\x83\x8B\n"));
    }
    ~SearchEncodings() override { setActiveCodePage(saved_); }

    struct Outcome {
        std::vector<std::string> data;
        std::vector<std::string> joint;
        std::size_t binary = 0;
    };
    Outcome search(const std::string& searchString, unsigned threads)
    {
        SearchRunInputs given = inputs(searchString);
        given.threads = threads;
        given.rules = rules;
        std::size_t binary = 0;
        // Sets the local by reference during the run; if the run never calls it, the count stays
        // 0.
        given.reportBinary = [&](std::size_t files) { binary = files; };
        EXPECT_EQ(runSearch(state, given), SearchRunResult::Completed);
        return {linesOf(data()), linesOf(joint()), binary};
    }
    std::string at(const std::string& name, int line) const { return doc(name) + "," + std::to_string(line); }

    SearchRules rules{.anyLineEnd = true, .wholeLine = true, .wholeCharacters = true, .detectEncoding = true,
        .skipBinary = true};

private:
    // Initialised before the constructor's body sets Shift JIS, so it holds the code page active
    // until then, which the destructor puts back.
    CodePage saved_ = activeCodePage();
};

TEST_F(SearchEncodings, FindsTheStringInEveryEncodingAndWritesShiftJis)
{
    const std::string fileLine = "1 \x83\x74\x83\x40\x83\x43\x83\x8B";
    const std::string licenseLine = "\x81\x67License\x81\x68 means";
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        const Outcome file = search("\x83\x74\x83\x40\x83\x43\x83\x8B", threads); // ファイル
        // One line from each of the five encoded files, in file order with one thread and with
        // four; the hits in UTF-8, EUC-JP and UTF-16 come out as Shift JIS bytes too.
        EXPECT_EQ(file.data, std::vector<std::string>(5, fileLine));
        EXPECT_EQ(file.joint, (std::vector<std::string>{at("a-sjis.txt", 1), at("b-utf8.txt", 1), at("c-euc.txt", 1),
                                  at("d-utf16le.txt", 1), at("e-utf16be.txt", 1)}));
        EXPECT_EQ(file.binary, 1u);

        const Outcome license = search("License", threads);
        std::vector<std::string> lines(5, licenseLine);
        lines.push_back("the License");
        EXPECT_EQ(license.data, lines);
        EXPECT_EQ(license.joint, (std::vector<std::string>{at("a-sjis.txt", 2), at("b-utf8.txt", 2), at("c-euc.txt", 2),
                                     at("d-utf16le.txt", 2), at("e-utf16be.txt", 2), at("f-ascii.txt", 2)}));
    }
}

// Without the two keys the run is what it always was: every file is read
// as Shift JIS, so ファイル is found in the Shift JIS file alone (and in
// the binary file), UTF-16 is never hit, and License after the UTF-8 “ is
// missed: its L reads as the second byte of the character 9C 4C.
TEST_F(SearchEncodings, WithoutTheKeysEveryFileIsReadInTheProgramsCodePage)
{
    rules.detectEncoding = false;
    rules.skipBinary = false;
    const Outcome file = search("\x83\x74\x83\x40\x83\x43\x83\x8B", 1);
    EXPECT_EQ(file.joint, (std::vector<std::string>{at("a-sjis.txt", 1), at("g-binary.bin", 1)}));
    EXPECT_EQ(file.binary, 0u);
    // The EUC-JP file is hit because the bytes A1 C8 before License are two single-byte katakana
    // in Shift JIS, which leaves the L a character of its own.
    EXPECT_EQ(search("License", 1).joint, (std::vector<std::string>{at("a-sjis.txt", 2), at("c-euc.txt", 2),
                                              at("f-ascii.txt", 2), at("g-binary.bin", 1)}));
}

TEST_F(SearchEncodings, SkipBinaryAlonePassesOverTheBinaryFile)
{
    rules.detectEncoding = false;
    const Outcome license = search("License", 1);
    EXPECT_EQ(license.joint, (std::vector<std::string>{at("a-sjis.txt", 2), at("c-euc.txt", 2), at("f-ascii.txt", 2)}));
    // Both UTF-16 files hold NULs as well, yet with detection off only g-binary.bin is counted.
    EXPECT_EQ(license.binary, 1u);
}

// The list keeps the rules its run read by, the program's encoding among
// them: the viewer and the list's marks read the hit lines by them.
TEST_F(SearchEncodings, TheListKeepsTheRulesWithTheProgramsEncoding)
{
    for (const CodePage page : {CodePage::Utf8, CodePage::ShiftJis}) {
        SCOPED_TRACE(static_cast<int>(page));
        setActiveCodePage(page);
        search("License", 1);
        SearchRules expected = rules;
        expected.encoding = Encoding::ofCodePage(page);
        EXPECT_EQ(state.listRules, expected);
    }
}

} // namespace
} // namespace merivand
