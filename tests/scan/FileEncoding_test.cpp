#include "scan/FileEncoding.h"

#include "support/DebianSamples.h"
#include "support/EncodedText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace merivand {
namespace {

std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

const char* nameOf(FileEncoding encoding)
{
    const char* names[] = {"AsIs", "UTF-8", "Shift JIS", "EUC-JP", "UTF-16 LE", "UTF-16 BE", "ISO-2022-JP"};
    return names[static_cast<int>(encoding)];
}

// The same tutor in three encodings, as the scan sees it: its first block.
TEST(DetectEncoding, TellsTheThreeEncodingsOfVimsJapaneseTutor)
{
    const struct {
        const char* file;
        FileEncoding expected;
    } cases[] = {
        {"euc", FileEncoding::EucJp},
        {"sjis", FileEncoding::ShiftJis},
        {"utf-8", FileEncoding::Utf8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string bytes = test::readFile(test::vimTutor(c.file));
        ASSERT_GT(bytes.size(), 1000u);
        EXPECT_STREQ(nameOf(detectEncoding(bytes, true).encoding), nameOf(c.expected));
        // Any cut of it, as the start of a longer file, says the same.
        for (std::size_t size : {std::size_t{200}, std::size_t{1001}, std::size_t{4096}, bytes.size() / 2})
            EXPECT_STREQ(nameOf(detectEncoding(bytes.substr(0, size), false).encoding), nameOf(c.expected)) << size;
    }
}

TEST(DetectEncoding, DecidesByMarkThenByTheBytes)
{
    const struct {
        const char* name;
        std::string bytes;
        bool wholeFile;
        FileEncoding expected;
        std::size_t mark;
    } cases[] = {
        {"empty", "", true, FileEncoding::AsIs, 0},
        {"ASCII alone", "int main() {}\r\n", true, FileEncoding::AsIs, 0},
        {"UTF-8 mark", "\xEF\xBB\xBFx", true, FileEncoding::Utf8, 3},
        {"UTF-16 LE mark", std::string("\xFF\xFEx\0", 4), true, FileEncoding::Utf16Le, 2},
        {"UTF-16 BE mark", std::string("\xFE\xFF\0x", 4), true, FileEncoding::Utf16Be, 2},
        // A mark decides even where the bytes after it would say otherwise.
        {"UTF-8 mark before Shift JIS", "\xEF\xBB\xBF\x83\x74", true, FileEncoding::Utf8, 3},
        {"UTF-8", "a \xE2\x80\x9CLicense\xE2\x80\x9D", true, FileEncoding::Utf8, 0},
        {"Shift JIS", "\x83\x74\x83\x40\x83\x43\x83\x8B", true, FileEncoding::ShiftJis, 0},
        {"EUC-JP", "\xA5\xD5\xA5\xA1\xA5\xA4\xA5\xEB", true, FileEncoding::EucJp, 0},
        {"EUC-JP half-width katakana", "\x8E\xB1\x8E\xB2", true, FileEncoding::EucJp, 0},
        // Cut by the end of the block: still valid as the start of a file.
        {"UTF-8 cut at the block's end", "\xE3\x83\x95\xE3\x82", false, FileEncoding::Utf8, 0},
        {"Shift JIS cut at the block's end", "\x83\x74\x83", false, FileEncoding::ShiftJis, 0},
        // ... but not as a whole file: a UTF-8 sequence cut short is none.
        {"UTF-8 cut at the file's end", "\xE3\x83\x95\xE3\x82", true, FileEncoding::AsIs, 0},
        // Valid in Shift JIS and in EUC-JP: 出版社 in EUC-JP reads as
        // half-width katakana ｽﾐﾈﾇｼﾒ, a word of no language.
        {"EUC-JP kanji, valid as Shift JIS", "\xBD\xD0\xC8\xC7\xBC\xD2", true, FileEncoding::EucJp, 0},
        // ﾃﾞｰﾀﾍﾞｰｽ in Shift JIS reads as four kanji in EUC-JP; its voiced
        // sound marks after ﾃ and ﾍ tell it.
        {"Shift JIS half-width katakana, valid as EUC-JP", "\xC3\xDE\xB0\xC0\xCD\xDE\xB0\xBD", true,
            FileEncoding::ShiftJis, 0},
        // CP932 defines nothing after the lead 0x85; EUC-JP nothing at 0x85.
        {"valid in none", "abc \x85\x40 \x80", true, FileEncoding::AsIs, 0},
        // Past 1,024 characters from 0x80 on an encoding still valid is
        // taken; before them a byte that it does not allow rules it out
        // (here the bytes then read as Shift JIS, which the 0xFF after its
        // first 1,024 characters does not rule out).
        {"UTF-8 broken after 1,024 characters", repeated("\xE3\x83\x95", 1024) + "\xFF", true, FileEncoding::Utf8, 0},
        {"UTF-8 broken after 1,023 characters", repeated("\xE3\x83\x95", 1023) + "\xFF", true,
            FileEncoding::ShiftJis, 0},
        {"Shift JIS broken after 1,024 characters", repeated("\x83\x74", 1024) + "\x80", true,
            FileEncoding::ShiftJis, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Detection detection = detectEncoding(c.bytes, c.wholeFile);
        EXPECT_STREQ(nameOf(detection.encoding), nameOf(c.expected));
        EXPECT_EQ(detection.byteOrderMark, c.mark);
    }
}

// The words of a UTF-8 text: its runs of characters that are not ASCII.
std::vector<std::string> wordsOf(const std::string& text)
{
    std::vector<std::string> words;
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80)
            ++end;
        words.push_back(text.substr(i, end - i));
        i = end;
    }
    return words;
}

// Files of one to three Japanese characters: where a file is valid in
// several encodings, the reading that gives Japanese characters wins over
// one that gives a rare Latin or IPA character (物, CA AA in EUC-JP, is
// U+02AA in UTF-8).  Over the words of Vim's tutor cut to 1-3 characters.
TEST(DetectEncoding, TellsShortFilesOfJapaneseWords)
{
    const std::string tutor = test::readFile(test::vimTutor("utf-8"));
    if (tutor.empty())
        GTEST_SKIP() << "vim-runtime's tutor is not installed";
    for (const FileEncoding encoding : {FileEncoding::EucJp, FileEncoding::ShiftJis, FileEncoding::Utf8}) {
        std::size_t files = 0, told = 0;
        for (const std::string& word : wordsOf(tutor)) {
            for (std::size_t length = 3, characters = 1; characters <= 3 && length <= word.size();
                 ++characters, length += 3) {
                const std::string bytes = test::encoded(word.substr(0, length), encoding);
                if (bytes.find('?') != std::string::npos)
                    continue; // no form there
                ++files;
                told += detectEncoding(bytes, true).encoding == encoding;
            }
        }
        SCOPED_TRACE(nameOf(encoding));
        // 98.8 % of the EUC-JP files were told right before.
        EXPECT_GT(files, 1000u);
        EXPECT_GE(told * 1000, files * 993) << told << " of " << files;
    }
}

// ISO-2022-JP, as mail and news carry it: seven bits, escapes to the
// Japanese character sets.  Other escapes (a terminal's colours) are ASCII.
TEST(DetectEncoding, TellsIso2022JpByItsEscapes)
{
    const struct {
        std::string bytes;
        FileEncoding expected;
    } cases[] = {
        {"Subject: test\r\n\r\n\x1B$B$3$s$K$A$O\x1B(B\r\n", FileEncoding::Iso2022Jp},
        {"old \x1B$@$\"\x1B(J\n", FileEncoding::Iso2022Jp},
        {"kana \x1B(I1\x1B(B\n", FileEncoding::Iso2022Jp},
        {"x0213 \x1B$(Q$\"\x1B(B\n", FileEncoding::Iso2022Jp},
        {"\x1B[31mred\x1B[0m\n", FileEncoding::AsIs},
        {"plain\n", FileEncoding::AsIs},
        {std::string("\x1B$B$\"\0", 6), FileEncoding::AsIs},
        {"\x1B$B$\"\x1B(B \xE3\x81\x82", FileEncoding::Utf8}, // a high byte: not ISO-2022-JP
    };
    for (const auto& c : cases)
        EXPECT_EQ(detectEncoding(c.bytes, true).encoding, c.expected) << ::testing::PrintToString(c.bytes);
    // The tutor as iconv writes it in ISO-2022-JP.
    test::TempDir dir;
    const std::string converted = dir.file("tutor.jis");
    const std::string command = "iconv -c -f UTF-8 -t ISO-2022-JP " + test::vimTutor("utf-8") + " > " + converted;
    if (test::readFile(test::vimTutor("utf-8")).empty() || std::system(command.c_str()) != 0)
        GTEST_SKIP() << "no tutor or no iconv";
    const std::string bytes = test::readFile(converted).substr(0, kDetectionBytes);
    EXPECT_EQ(detectEncoding(bytes, false).encoding, FileEncoding::Iso2022Jp);
}

// A short file of Latin-1 letters and signs stays UTF-8; one character
// that reads as IPA in UTF-8 is EUC-JP's kanji.
TEST(DetectEncoding, ShortFilesOfLatinOneStayUtf8)
{
    EXPECT_EQ(detectEncoding("\xCA\xAA", true).encoding, FileEncoding::EucJp);      // 物
    EXPECT_EQ(detectEncoding("\xCA\xAA\r\n", true).encoding, FileEncoding::EucJp);
    EXPECT_EQ(detectEncoding("\xCA\xAA", false).encoding, FileEncoding::Utf8);      // the start of a longer file
    for (const char* text : {"\xC2\xA5" "1000 yen\r\n", "caf\xC3\xA9", "Espa\xC3\xB1" "a", "\xC2\xA9 2027", "\xCE\xB1"})
        EXPECT_EQ(detectEncoding(text, true).encoding, FileEncoding::Utf8) << text;
}

TEST(LooksBinary, ANulInTheStartOfAFileThatIsNotUtf16)
{
    const struct {
        const char* name;
        std::string start;
        bool binary;
    } cases[] = {
        {"text", "hello\r\n", false},
        {"empty", "", false},
        {"a NUL", std::string("ELF\0\x01", 5), true},
        {"a NUL after UTF-8 text", std::string("\xE3\x83\x95\0", 4), true},
        {"UTF-16 LE with its mark", std::string("\xFF\xFEh\0i\0", 6), false},
        {"UTF-16 BE with its mark", std::string("\xFE\xFF\0h\0i", 6), false},
        {"UTF-16 LE without a mark", std::string("h\0i\0", 4), false},
        {"NULs every other byte of controls", std::string("\x01\0\x02\0\x03\0", 6), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(looksBinary(c.start), c.binary);
    }
}

} // namespace
} // namespace merivand
