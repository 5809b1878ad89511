/*
 * Checks text conversion between file encodings by holding one phrase as literal bytes in five
 * encodings and comparing the converter's results with them. The exact conversion gives either the
 * whole text or nothing, while the line conversion puts a replacement where a character has no
 * form. A third way hands back a view, which may point at the input itself or at text written to a
 * caller's buffer. The last test covers how a program code page maps to the encoding id that a
 * converter is built from.
 */
#include "scan/EncodingConverter.h"

#include "platform/CodePage.h"
#include "scan/Encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace merivand {
namespace {

// ファイル“License” in each encoding.
const std::string kShiftJis = "\x83\x74\x83\x40\x83\x43\x83\x8B\x81\x67License\x81\x68";
const std::string kUtf8 = "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\xE2\x80\x9CLicense\xE2\x80\x9D";
const std::string kEucJp = "\xA5\xD5\xA5\xA1\xA5\xA4\xA5\xEB\xA1\xC8License\xA1\xC9";
// The length is given because the text holds NUL bytes, at which a plain literal would end: 4
// katakana, 2 quotes and 7 letters are 13 units of 2 bytes, 26 in all.
const std::string kUtf16Le("\xD5\x30\xA1\x30\xA4\x30\xEB\x30\x1C\x20L\0i\0c\0e\0n\0s\0e\0\x1D\x20", 26);
const std::string kUtf16Be("\x30\xD5\x30\xA1\x30\xA4\x30\xEB\x20\x1C\0L\0i\0c\0e\0n\0s\0e\x20\x1D", 26);

TEST(EncodingConverter, ConvertsTheSearchStringIntoEveryEncoding)
{
    const struct {
        FileEncoding from;
        const std::string& text;
    } sources[] = {{FileEncoding::ShiftJis, kShiftJis}, {FileEncoding::Utf8, kUtf8}};
    const struct {
        const char* name;
        FileEncoding to;
        const std::string& expected;
    } targets[] = {
        {"Shift JIS", FileEncoding::ShiftJis, kShiftJis},
        {"UTF-8", FileEncoding::Utf8, kUtf8},
        {"EUC-JP", FileEncoding::EucJp, kEucJp},
        {"UTF-16 LE", FileEncoding::Utf16Le, kUtf16Le},
        {"UTF-16 BE", FileEncoding::Utf16Be, kUtf16Be},
    };
    // Ten pairs, among them Shift JIS and UTF-8 into themselves, which must give the same bytes
    // back.
    for (const auto& source : sources)
        for (const auto& target : targets) {
            SCOPED_TRACE(target.name);
            EncodingConverter converter(source.from, target.to);
            EXPECT_EQ(converter.convertExactly(source.text), target.expected);
            EXPECT_EQ(converter.convert(source.text, "?"), target.expected);
        }
}

TEST(EncodingConverter, WhatHasNoFormIsNothingExactlyAndAQuestionMarkInALine)
{
    const struct {
        const char* name;
        FileEncoding from;
        FileEncoding to;
        std::string text;
        std::string line;
    } cases[] = {
        // é and the emoji have no Shift JIS form; each becomes one "?".
        {"no form in Shift JIS", FileEncoding::Utf8, FileEncoding::ShiftJis, "caf\xC3\xA9 \xF0\x9F\x98\x80!",
            "caf? ?!"},
        // Bytes that begin no character: a "?" for each byte of broken
        // UTF-8, and for each character a lead seems to begin elsewhere.
        {"broken UTF-8", FileEncoding::Utf8, FileEncoding::ShiftJis, "a\xE3\x83 b\xFF", "a?? b?"},
        {"broken Shift JIS", FileEncoding::ShiftJis, FileEncoding::Utf8, "a\x85\x40z\x80", "a?z?"},
        {"broken EUC-JP", FileEncoding::EucJp, FileEncoding::ShiftJis, "a\xA5z", "a?z"},
        {"a cut surrogate pair", FileEncoding::Utf16Le, FileEncoding::Utf8, std::string("a\0\x3D\xD8", 4), "a?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EncodingConverter converter(c.from, c.to);
        // One character without a form refuses the whole text, even where the rest would convert.
        // The same converter then does the line, so the failed call must leave nothing behind that
        // alters it.
        EXPECT_EQ(converter.convertExactly(c.text), std::nullopt);
        // In broken Shift JIS, 85 40 goes as one pair, so its "@" vanishes into the "?"; in EUC-JP
        // the "z" after the lone lead A5 survives.
        EXPECT_EQ(converter.convert(c.text, "?"), c.line);
    }
}

// With CodePage=65001 a hit line loses nothing, whatever its encoding.
TEST(EncodingConverter, NothingIsLostIntoUtf8)
{
    const struct {
        FileEncoding from;
        const std::string& text;
    } cases[] = {{FileEncoding::ShiftJis, kShiftJis}, {FileEncoding::EucJp, kEucJp}, {FileEncoding::Utf16Le, kUtf16Le},
        {FileEncoding::Utf16Be, kUtf16Be}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.from));
        EncodingConverter converter(c.from, FileEncoding::Utf8);
        EXPECT_EQ(converter.convert(c.text, "?"), kUtf8);
    }
}

// A hit line of ASCII alone, from Shift JIS into UTF-8, is handed on as it
// stands; any other is converted, wherever its first byte past ASCII lies.
TEST(EncodingConverter, AnAsciiLineIntoUtf8IsTheLineItself)
{
    EncodingConverter converter(FileEncoding::ShiftJis, FileEncoding::Utf8);
    // The first byte past ASCII lies at offset 0, 7, 8 or 16. The literal after A5 is split
    // because the hex escape would otherwise take in the digits "89abcdef".
    const struct {
        std::string line;
        bool asItStands;
    } rows[] = {
        {"", true},
        {"License", true},
        {"0123456789abcdef\\~\x1F\x7F", true},
        {"\x83\x74", false},
        {"0123456" + kShiftJis, false},
        {"01234567" + kShiftJis, false},
        {"0123456\xA5" "89abcdef", false},
        {"0123456789abcdef\x81\x68", false},
        {"0123456789abcdef\x83", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        // Starts filled, so that text appended to it rather than replacing it would differ from
        // convert()'s result.
        std::string out = "left over";
        const std::string_view converted = converter.converted(row.line, "?", out);
        EXPECT_EQ(converted, converter.convert(row.line, "?"));
        // Compares addresses, since equal contents alone would not tell a copy from the line
        // itself; the empty line too must come back as a view of its own data.
        EXPECT_EQ(converted.data() == row.line.data(), row.asItStands);
    }
    // The other way, by iconv, the line is converted.
    EncodingConverter toShiftJis(FileEncoding::Utf8, FileEncoding::ShiftJis);
    const std::string line = "License";
    std::string out;
    EXPECT_EQ(toShiftJis.converted(line, "?", out), "License");
    // The bytes equal the input's, so the filled buffer is what shows that the line was converted
    // and not handed on.
    EXPECT_EQ(out, "License");
}

TEST(ProgramEncoding, IsTheCodePages)
{
    EXPECT_EQ(Encoding::ofCodePage(CodePage::Utf8).id(), FileEncoding::Utf8);
    EXPECT_EQ(Encoding::ofCodePage(CodePage::ShiftJis).id(), FileEncoding::ShiftJis);
}

} // namespace
} // namespace merivand
