#include "scan/FileScanner.h"

#include "ScanHits.h"

#include "platform/CodePage.h"
#include "scan/EncodingConverter.h"
#include "support/CodePageScope.h"
#include "support/DebianSamples.h"
#include "support/EncodedText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace merivand {
namespace {

using test::CodePageScope;
using test::encoded;
using test::Hit;
using test::Hits;

// Every rule for text made on Linux on, but the two of encodings, which
// each test sets (Keys).
constexpr SearchRules kLinuxRules{.anyLineEnd = true, .wholeLine = true, .wholeCharacters = true};
struct Keys {
    bool detectEncoding = false;
    bool skipBinary = false;
};
constexpr Keys kDetect{.detectEncoding = true, .skipBinary = true};

SearchRules withKeys(SearchRules rules, Keys keys)
{
    rules.detectEncoding = keys.detectEncoding;
    rules.skipBinary = keys.skipBinary;
    return rules;
}

// The hits `scanner` reports over `bytes`, read `readSize` bytes at a time,
// and how the scan ended.
Hits hitsOf(FileScanner& scanner, const std::string& bytes, std::size_t readSize = SIZE_MAX,
    FileScanner::Outcome* outcome = nullptr)
{
    test::RecordingSink sink;
    const FileScanner::Outcome ended = scanner.scan(test::readerOf(bytes, readSize), sink);
    EXPECT_NE(ended, FileScanner::Outcome::Stopped);
    if (outcome)
        *outcome = ended;
    return sink.hits;
}

// Program bytes for UTF-8 text of the test.
std::string program(const std::string& utf8)
{
    return EncodingConverter(FileEncoding::Utf8, Encoding::ofCodePage(activeCodePage()).id()).convert(utf8, "?");
}

Hits scanned(const std::string& file, const std::string& utf8Needle, bool caseSensitive, const SearchRules& rules,
    Keys keys, std::size_t readSize = SIZE_MAX)
{
    FileScanner scanner(program(utf8Needle), caseSensitive, withKeys(rules, keys));
    return hitsOf(scanner, file, readSize);
}

const std::string kTwoLines = "1 \xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB\r\n"      // 1 ファイル
                              "\xE2\x80\x9CLicense\xE2\x80\x9D means\r\n";                  // “License” means
const std::string kFile = "\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB";                  // ファイル

// The same two lines in five encodings, in the program's default code
// page: ファイル and License (after “) are found in each, on the file's
// own line, each line handed on in Shift JIS.
TEST(FileScanner, FindsTheSameLinesInEveryEncoding)
{
    const CodePageScope shiftJis(CodePage::ShiftJis);
    const struct {
        const char* name;
        FileEncoding encoding;
    } files[] = {
        {"Shift JIS", FileEncoding::ShiftJis},
        {"UTF-8", FileEncoding::Utf8},
        {"EUC-JP", FileEncoding::EucJp},
        {"UTF-16 LE", FileEncoding::Utf16Le},
        {"UTF-16 BE", FileEncoding::Utf16Be},
    };
    for (const auto& f : files)
        for (const SearchRules& rules : {SearchRules{}, kLinuxRules}) {
            SCOPED_TRACE(std::string(f.name) + (rules.anyLineEnd ? " Linux rules" : " own rules"));
            const std::string file = "blank line\r\n" + encoded(kTwoLines, f.encoding);
            const std::string bytes = encoded("blank line\r\n" + kTwoLines, f.encoding);
            EXPECT_EQ(scanned(bytes, kFile, false, rules, kDetect), (Hits{{program("1 " + kFile), 2}}));
            EXPECT_EQ(scanned(bytes, "License", true, rules, kDetect),
                (Hits{{program("\xE2\x80\x9CLicense\xE2\x80\x9D means"), 3}}));
            EXPECT_EQ(scanned(bytes, "license", false, rules, kDetect),
                (Hits{{program("\xE2\x80\x9CLicense\xE2\x80\x9D means"), 3}}));
        }
}

// Without detection the UTF-8 file is Shift JIS to the scan: ファイル is
// never found, and with WholeCharacters the L after “ (E2 80 9C) is taken
// for the second byte of the character 9C 4C.
TEST(FileScanner, WithoutDetectionUtf8IsReadAsShiftJis)
{
    const CodePageScope shiftJis(CodePage::ShiftJis);
    EXPECT_EQ(scanned(kTwoLines, kFile, false, kLinuxRules, {}), Hits{});
    EXPECT_EQ(scanned(kTwoLines, "License", true, kLinuxRules, {}), Hits{});
    EXPECT_EQ(scanned(kTwoLines, "License", true, kLinuxRules, kDetect).size(), 1u);
}

// A pattern is re-encoded like a plain string: its "." is one character of
// the file's encoding.
TEST(FileScanner, APatternIsMatchedInTheFilesEncoding)
{
    const CodePageScope shiftJis(CodePage::ShiftJis);
    SearchRules rules = kLinuxRules;
    rules.regex = true;
    const std::string pattern = "\xE3\x83\x95.\xE3\x82\xA4\xE3\x83\xAB"; // フ.イル
    for (FileEncoding encoding : {FileEncoding::ShiftJis, FileEncoding::Utf8, FileEncoding::EucJp,
             FileEncoding::Utf16Le}) {
        SCOPED_TRACE(static_cast<int>(encoding));
        EXPECT_EQ(scanned(encoded(kTwoLines, encoding), pattern, true, rules, kDetect), (Hits{{program("1 " + kFile), 1}}));
    }
}

// A match may be empty: `z?` and `^` hit every line, in a file read in
// another encoding as in one of the program's own, with 255-byte pieces
// as with whole lines.
TEST(FileScanner, AnEmptyMatchHitsEveryLineInEveryEncoding)
{
    const CodePageScope shiftJis(CodePage::ShiftJis);
    const Hits everyLine{{program("1 " + kFile), 1}, {program("\xE2\x80\x9CLicense\xE2\x80\x9D means"), 2}};
    for (SearchRules rules : {SearchRules{.anyLineEnd = true}, kLinuxRules}) {
        rules.regex = true;
        for (FileEncoding encoding : {FileEncoding::ShiftJis, FileEncoding::Utf8, FileEncoding::EucJp,
                 FileEncoding::Utf16Le})
            for (const char* pattern : {"z?", "^"}) {
                SCOPED_TRACE(std::string(pattern) + " in " + std::to_string(static_cast<int>(encoding)) +
                    (rules.wholeLine ? " whole lines" : " pieces"));
                EXPECT_EQ(scanned(encoded(kTwoLines, encoding), pattern, true, rules, kDetect), everyLine);
            }
    }
}

// A UTF-8 byte-order mark is no part of the first line with detection;
// without it the line holds the mark's bytes as ever.
TEST(FileScanner, TheByteOrderMarkIsNoPartOfTheFirstLine)
{
    const CodePageScope shiftJis(CodePage::ShiftJis);
    const std::string file = "\xEF\xBB\xBFLicense\r\nLicense\r\n";
    EXPECT_EQ(scanned(file, "License", true, kLinuxRules, kDetect), (Hits{{"License", 1}, {"License", 2}}));
    EXPECT_EQ(scanned(file, "License", true, SearchRules{}, {}),
        (Hits{{"\xEF\xBB\xBFLicense", 1}, {"License", 2}}));
}

TEST(FileScanner, AsciiAloneIsSearchedAsItIs)
{
    const CodePageScope shiftJis(CodePage::ShiftJis);
    EXPECT_EQ(scanned("x\r\nthe License\r\n", "license", false, kLinuxRules, kDetect), (Hits{{"the License", 2}}));
}

TEST(FileScanner, SkipsABinaryFileOnlyWithSkipBinary)
{
    const std::string binary("\x7F" "ELF\0\0License\r\n", 15);
    for (const Keys& keys : {Keys{.skipBinary = true}, kDetect}) {
        FileScanner scanner("License", true, withKeys(kLinuxRules, keys));
        FileScanner::Outcome outcome{};
        EXPECT_EQ(hitsOf(scanner, binary, SIZE_MAX, &outcome), Hits{});
        EXPECT_EQ(outcome, FileScanner::Outcome::Binary);
    }
    FileScanner searched("License", true, withKeys(kLinuxRules, {.detectEncoding = true}));
    EXPECT_EQ(hitsOf(searched, binary), (Hits{{std::string("\x7F" "ELF\0\0License", 13), 1}}));
}

// In UTF-16 the line ends, the letters and the characters are code units:
// U+0D0A (bytes 0A 0D in UTF-16 LE) ends no line, ち (61 30) is no "a", and
// a search string never matches across two units.
TEST(FileScanner, ReadsUtf16ByItsCodeUnits)
{
    const CodePageScope shiftJis(CodePage::ShiftJis);
    const std::string text = "x\xE0\xB4\x8Ay\r\nz\n\xE3\x81\xA1\r" "b\xE3\x84\xB0" "0";
    const std::string utf16Le = encoded(text, FileEncoding::Utf16Le);
    EXPECT_EQ(scanned(utf16Le, "y", true, kLinuxRules, kDetect), (Hits{{"x?y", 1}}));
    EXPECT_EQ(scanned(utf16Le, "z", true, kLinuxRules, kDetect), (Hits{{"z", 2}}));
    EXPECT_EQ(scanned(utf16Le, "b", true, kLinuxRules, kDetect), (Hits{{"b?0", 4}}));
    EXPECT_EQ(scanned(utf16Le, "a", false, kLinuxRules, kDetect), Hits{});
    // "01" is the bytes 30 00 31 00 and stands nowhere, across ㄰ 0 either.
    EXPECT_EQ(scanned(utf16Le, "\x01", true, kLinuxRules, kDetect), Hits{});
}

// EUC-JP bytes hold byte pairs that straddle two characters: あい (A4 A2
// A4 A4) holds A2 A4, which is ◇.
TEST(FileScanner, FindsCharactersOfEucJpOnlyWhole)
{
    const CodePageScope shiftJis(CodePage::ShiftJis);
    const std::string file = encoded("\xE3\x81\x82\xE3\x81\x84\r\n", FileEncoding::EucJp); // あい
    ASSERT_EQ(file, "\xA4\xA2\xA4\xA4\r\n");
    for (const SearchRules& rules : {SearchRules{}, kLinuxRules})
        EXPECT_EQ(scanned(file, "\xE2\x97\x87", true, rules, kDetect), Hits{}); // ◇
}

// With CodePage=65001 (the rules' UTF-8, as a run sets it) a hit line
// loses nothing, and a Shift JIS file is searched in Shift JIS.
TEST(FileScanner, WithUtf8ProgramTextHitLinesAreWhole)
{
    const CodePageScope utf8(CodePage::Utf8);
    SearchRules rules = kLinuxRules;
    rules.encoding = Encoding::utf8();
    for (FileEncoding encoding : {FileEncoding::ShiftJis, FileEncoding::EucJp, FileEncoding::Utf16Be}) {
        SCOPED_TRACE(static_cast<int>(encoding));
        EXPECT_EQ(scanned(encoded(kTwoLines, encoding), kFile, true, rules, kDetect), (Hits{{"1 " + kFile, 1}}));
    }
}

TEST(FileScanner, FindsTheTutorsLinesInEachOfItsEncodings)
{
    const CodePageScope shiftJis(CodePage::ShiftJis);
    const std::string utf8 = test::readFile(test::vimTutor("utf-8"));
    const Hits expected = scanned(utf8, kFile, false, kLinuxRules, kDetect);
    ASSERT_GE(expected.size(), 3u);
    for (const char* other : {"sjis", "euc"}) {
        SCOPED_TRACE(other);
        EXPECT_EQ(scanned(test::readFile(test::vimTutor(other)), kFile, false, kLinuxRules, kDetect, 777), expected);
    }
    // The same lines as a search of the Shift JIS file without detection.
    EXPECT_EQ(scanned(test::readFile(test::vimTutor("sjis")), kFile, false, kLinuxRules, {}), expected);
}

// The random files of the property test: lines of characters that test
// line ends, case and boundaries in every encoding, the file in one of the
// encodings and the search string a piece of one of its lines.
struct Model {
    std::vector<std::u32string> lines;
    std::u32string text;
};

std::string utf8Of(const std::u32string& text)
{
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

char32_t upperAscii(char32_t c)
{
    return c >= U'a' && c <= U'z' ? c - 0x20 : c;
}

bool contains(const std::u32string& line, const std::u32string& needle, bool caseSensitive)
{
    if (caseSensitive)
        return line.find(needle) != std::u32string::npos;
    std::u32string l = line, n = needle;
    for (char32_t& c : l)
        c = upperAscii(c);
    for (char32_t& c : n)
        c = upperAscii(c);
    return l.find(n) != std::u32string::npos;
}

// A file in another encoding than the program's has each line cut where
// its first 255 bytes in the program's code page may reach, so that a
// line of megabytes is not held whole; the lines after it keep their
// numbers and their offsets (in the bytes searched: the file's own, or
// its UTF-8 for EUC-JP).
TEST(FileScanner, ALongLineInAnotherEncodingIsCutAndTheNextKeepTheirPlace)
{
    const CodePageScope page(CodePage::Utf8);
    constexpr int kCount = 500'000;
    std::string longLine;
    for (int i = 0; i < kCount; ++i)
        longLine += "\xE3\x81\x82"; // あ
    const std::string text = longLine + "x\r\nneedle\r\n" + longLine + "\r\nlast needle";
    struct Found : HitSink {
        std::vector<std::pair<std::int64_t, std::uint64_t>> hits;
        std::vector<std::string> lines;
        bool hit(const merivand::Hit& hit) override
        {
            hits.emplace_back(hit.lineNumber, hit.lineOffset);
            lines.emplace_back(hit.line);
            return true;
        }
    };
    for (const auto& [encoding, perCharacter] : {std::pair{FileEncoding::ShiftJis, 2u}, std::pair{FileEncoding::EucJp, 3u}}) {
        SCOPED_TRACE(static_cast<int>(encoding));
        const std::string bytes = encoded(text, encoding);
        const std::uint64_t longBytes = std::uint64_t{kCount} * perCharacter;
        for (const auto& [needle, expected] :
            {std::pair{std::string("needle"),
                 std::vector<std::pair<std::int64_t, std::uint64_t>>{{2, longBytes + 3}, {4, 2 * longBytes + 13}}},
                std::pair{std::string("x"), std::vector<std::pair<std::int64_t, std::uint64_t>>{}},
                std::pair{std::string("\xE3\x81\x82"), std::vector<std::pair<std::int64_t, std::uint64_t>>{{1, 0}, {3, longBytes + 11}}}}) {
            SCOPED_TRACE(needle);
            FileScanner scanner(needle, true, withKeys({.anyLineEnd = true, .encoding = Encoding::utf8()}, kDetect));
            Found found;
            ASSERT_EQ(scanner.scan(test::readerOf(bytes, 4096), found), FileScanner::Outcome::Scanned);
            EXPECT_EQ(found.hits, expected);
            for (const std::string& line : found.lines)
                EXPECT_LE(line.size(), 255u);
        }
    }
}

TEST(FileScanner, AgreesWithALineByLineModelInEveryEncoding)
{
    std::mt19937 random(24);
    // ASCII letters of both cases; ア (83 41 in Shift JIS: an "A" as its
    // second byte) and 表 (95 5C: a "\"); あ, ー, “; é, which Shift JIS lacks.
    const std::u32string alphabet = U"aAbB\\ \x30A2\x8868\x3042\x30FC\x201C\x00E9";
    const FileEncoding encodings[] = {FileEncoding::ShiftJis, FileEncoding::Utf8, FileEncoding::EucJp,
        FileEncoding::Utf16Le, FileEncoding::Utf16Be};
    const std::u32string lineEnds[] = {U"\r\n", U"\r", U"\n"};
    for (int round = 0; round < 1500; ++round) {
        const FileEncoding encoding = encodings[random() % 5];
        const CodePageScope page(random() % 4 == 0 ? CodePage::Utf8 : CodePage::ShiftJis);
        SearchRules rules{.anyLineEnd = random() % 2 == 0, .wholeLine = random() % 2 == 0, .wholeCharacters = true,
            .encoding = Encoding::ofCodePage(activeCodePage())};
        // Shift JIS bytes are searched as they are, where a second byte
        // may be a letter: the model's characters hold there with
        // WholeCharacters only.
        if (encoding != FileEncoding::ShiftJis)
            rules.wholeCharacters = random() % 2 == 0;
        const bool caseSensitive = random() % 2 == 0;
        // The first line tells the encoding; the others are random.
        std::u32string text = U"\x30D5\x30A1\x30A4\x30EB\r\n";
        const int lineCount = 1 + static_cast<int>(random() % 12);
        for (int l = 0; l < lineCount; ++l) {
            const std::size_t length = random() % 30;
            for (std::size_t i = 0; i < length; ++i) {
                char32_t c = alphabet[random() % alphabet.size()];
                if (c == U'\x00E9' && (encoding == FileEncoding::ShiftJis || encoding == FileEncoding::EucJp))
                    c = U'b';
                text += c;
            }
            text += lineEnds[random() % 3];
        }
        // The lines by the rules: a CR ends one (with an LF after it), and
        // with AnyLineEnd an LF alone too.
        std::vector<std::u32string> lines{U""};
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == U'\r' || (rules.anyLineEnd && text[i] == U'\n')) {
                if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n')
                    ++i;
                lines.push_back(U"");
            } else {
                lines.back() += text[i];
            }
        }
        if (lines.back().empty())
            lines.pop_back();
        const std::u32string& source = lines[random() % lines.size()];
        if (source.empty())
            continue;
        const std::size_t from = random() % source.size();
        std::u32string needle = source.substr(from, 1 + random() % std::min<std::size_t>(4, source.size() - from));
        if (needle.find(U'\x00E9') != std::u32string::npos && activeCodePage() == CodePage::ShiftJis)
            continue; // cannot be typed in Shift JIS
        if (!caseSensitive && random() % 2 == 0)
            for (char32_t& c : needle)
                c = c >= U'A' && c <= U'Z' ? c + 0x20 : c;
        // A line is searched, and handed on, in the bytes of the program's
        // code page, whatever the file's encoding: without WholeLine its
        // characters within the first 255 bytes there; a longer line is
        // handed on as a piece of at most 255 bytes of it.
        Hits expected;
        for (std::size_t n = 0; n < lines.size(); ++n) {
            std::u32string searched;
            for (std::size_t bytes = 0; const char32_t c : lines[n]) {
                bytes += program(utf8Of(std::u32string(1, c))).size();
                if (!rules.wholeLine && bytes > 255)
                    break;
                searched += c;
            }
            if (contains(searched, needle, caseSensitive))
                expected.push_back({program(utf8Of(lines[n])), static_cast<std::int64_t>(n + 1)});
        }
        SCOPED_TRACE("round " + std::to_string(round) + " encoding " + std::to_string(static_cast<int>(encoding))
            + " needle " + utf8Of(needle) + " text " + ::testing::PrintToString(utf8Of(text)));
        const std::size_t readSize = 1 + random() % 64;
        Hits found = scanned(encoded(utf8Of(text), encoding), utf8Of(needle), caseSensitive, rules, kDetect, readSize);
        ASSERT_EQ(found.size(), expected.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].number, expected[i].number);
            if (expected[i].line.size() <= 255)
                EXPECT_EQ(found[i].line, expected[i].line);
            else
                EXPECT_TRUE(found[i].line.size() <= 255 && expected[i].line.find(found[i].line) != std::string::npos)
                    << ::testing::PrintToString(found[i].line);
        }
    }
}

// Without either key every file is scanned as by the scanner alone,
// whatever its encoding.
TEST(FileScanner, WithoutTheKeysIsTheScannerAlone)
{
    const std::string bytes[] = {kTwoLines, encoded(kTwoLines, FileEncoding::Utf16Le),
        encoded(kTwoLines, FileEncoding::ShiftJis), std::string("\0License\r\n", 10)};
    for (const std::string& file : bytes)
        for (const SearchRules& rules : {SearchRules{}, kLinuxRules, SearchRules{.anyLineEnd = true}})
            for (const char* needle : {"License", "e", "\x83\x74", "\r"}) {
                SCOPED_TRACE(needle);
                FileScanner scanner(needle, false, rules);
                LineScanner alone(needle, false, rules);
                EXPECT_EQ(hitsOf(scanner, file), test::hitsOf(alone, file));
            }
}

} // namespace
} // namespace merivand
