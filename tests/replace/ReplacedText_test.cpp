/*
 * Feeds replacedText the whole content of a file from memory and checks the bytes it returns, or
 * the reason it refuses. Edits name a line, counted from 1, and a byte range in that line's UTF-8
 * text, whatever encoding the file is in. The encoded helper builds inputs and expected results
 * from UTF-8 literals.
 */
#include "replace/ReplacedText.h"

#include "support/EncodedText.h"

#include <gtest/gtest.h>

namespace merivand {
namespace {

using test::encoded;

// The last field is left empty; a case below fills it with the text of a different line and is
// refused.
LineEdit edit(std::int64_t line, std::size_t begin, std::size_t end, std::string text)
{
    return LineEdit{line, begin, end, std::move(text), {}};
}

TEST(ReplacedText, KeepsEveryByteOutsideTheEditsInTheFilesOwnEncoding)
{
    struct Case {
        FileEncoding encoding;
        std::string lineEnd;
    };
    for (const Case& c : {Case{FileEncoding::ShiftJis, "\r\n"}, Case{FileEncoding::EucJp, "\n"},
             Case{FileEncoding::Utf16Le, "\r\n"}, Case{FileEncoding::Utf16Be, "\r"}}) {
        const std::string before = "一行目のファイル" + c.lineEnd + "二行目のファイルとファイル" + c.lineEnd + "終わり";
        const std::string after = "一行目の書類" + c.lineEnd + "二行目の書類と書類" + c.lineEnd + "終わり";
        // "一行目の" is 12 bytes of UTF-8, "ファイル" 12, "と" 3.
        const ReplacedText text = replacedText(encoded(before, c.encoding),
            {edit(2, 27, 39, "書類"), edit(1, 12, 24, "書類"), edit(2, 12, 24, "書類")}, FileEncoding::Utf8);
        ASSERT_EQ(text.refusal, TextRefusal::None) << static_cast<int>(c.encoding);
        EXPECT_EQ(text.encoding, c.encoding);
        EXPECT_EQ(text.bytes, encoded(after, c.encoding)) << static_cast<int>(c.encoding);
    }
}

TEST(ReplacedText, KeepsAUtf8ByteOrderMark)
{
    // Offsets do not count the mark: x is byte 0 and ファイル runs from 1 to 13, though in the file it
    // begins at byte 4.
    const ReplacedText text = replacedText("\xEF\xBB\xBFxファイル\r", {edit(1, 1, 13, "書類")}, FileEncoding::Utf8);
    ASSERT_EQ(text.refusal, TextRefusal::None);
    EXPECT_EQ(text.bytes, "\xEF\xBB\xBFx書類\r");
}

TEST(ReplacedText, RefusesWhatItCannotWriteExactly)
{
    struct Case {
        std::string old;
        LineEdit edit;
        TextRefusal refusal;
    };
    const std::string sjis = encoded("ファイル\r\n", FileEncoding::ShiftJis);
    // ファイル is 12 bytes of UTF-8, so 0 to 12 is the whole line, 13 ends past it and 1 falls inside
    // the three bytes of フ. The explicit length 6 keeps the zero byte, at which a plain literal
    // would end.
    const Case cases[] = {
        {sjis, edit(1, 0, 12, "😀"), TextRefusal::CannotHold},
        {sjis, edit(1, 0, 13, "x"), TextRefusal::NotAsSearched},  // past the line
        {sjis, edit(1, 1, 12, "x"), TextRefusal::NotAsSearched},  // inside a character
        {sjis, edit(2, 0, 0, "x"), TextRefusal::NotAsSearched},   // no such line
        {sjis, LineEdit{1, 0, 12, "x", "別の行"}, TextRefusal::NotAsSearched},
        {std::string("ab\0cd\n", 6), edit(1, 0, 1, "x"), TextRefusal::Binary},
        {"\xFF\xFF\xFE abc\n", edit(1, 0, 1, "x"), TextRefusal::UnknownEncoding},
    };
    for (const Case& c : cases)
        EXPECT_EQ(replacedText(c.old, {c.edit}, FileEncoding::Utf8).refusal, c.refusal) << c.edit.text;
}

TEST(ReplacedText, WritesAPlainAsciiFileInTheEncodingItIsTakenToBeIn)
{
    // The old text is all ASCII and has the same bytes in both encodings, so plainAs decides how
    // 書類 is written; 2 to 6 is the word "file".
    for (const FileEncoding plainAs : {FileEncoding::Utf8, FileEncoding::ShiftJis}) {
        const ReplacedText text = replacedText("a file\n", {edit(1, 2, 6, "書類")}, plainAs);
        ASSERT_EQ(text.refusal, TextRefusal::None);
        EXPECT_EQ(text.bytes, encoded("a 書類\n", plainAs));
    }
}

} // namespace
} // namespace merivand
