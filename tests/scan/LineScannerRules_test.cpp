/*
 * Holds LineScanner to its rules by comparing its hits with those of a slow reference that cuts
 * the file into lines and tries each position in turn. RandomCases draws files and search strings,
 * and expectAgreement runs each through the reference once and through the scanner on both
 * kernels. The random tests also add up the hits, so that a run which hardly finds anything fails
 * too. The tests after them use fixed inputs with expected hits written out, which do not depend
 * on the reference.
 */
#include "scan/LineScanner.h"

#include "ScanHits.h"

#include "scan/CharacterBoundary.h"
#include "scan/UpperCase.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace merivand {
namespace {

using test::Hit;
using test::Hits;
using test::hitsOf;

// Builds a new scanner for each call, so nothing carries over from one scan to the next.
Hits scanned(const std::string& bytes, const std::string& needle, bool caseSensitive, SearchRules rules,
    std::size_t blockSize = LineScanner::kDefaultBlockSize, ScanKernel kernel = ScanKernel::Fastest)
{
    LineScanner scanner(needle, caseSensitive, rules, blockSize, kernel);
    return hitsOf(scanner, bytes);
}

// The rules written down the simple way: the file cut into lines, each line
// searched on its own.
std::set<std::size_t> boundariesOf(const std::string& line, bool utf8)
{
    // Collects the offsets at which characters begin. The line's size is among them only if the
    // last character ends exactly there: 95 5C in Shift JIS gives 0 and 2, but a lone 81 gives
    // just 0, since its two-byte step passes the end.
    std::set<std::size_t> starts;
    std::size_t i = 0;
    while (i <= line.size()) {
        starts.insert(i);
        // At the line's end there is no byte to look at; the 0 used instead is no lead byte, and a
        // step of one ends the loop.
        const auto byte = static_cast<unsigned char>(i < line.size() ? line[i] : 0);
        std::size_t length = 1;
        if (utf8 && i < line.size())
            length = utf8SequenceLength(reinterpret_cast<const unsigned char*>(line.data()) + i,
                reinterpret_cast<const unsigned char*>(line.data()) + line.size());
        else if (!utf8 && isShiftJisLeadByte(byte))
            length = 2;
        i += length;
    }
    return starts;
}

// Returns at most one hit per line, for its first match, with line numbers from 1. If middlePieces
// is given, it is increased for each hit shown as a piece from further inside its line; it is not
// reset here.
Hits reference(const std::string& file, const std::string& needle, bool caseSensitive, SearchRules rules,
    std::size_t* middlePieces = nullptr)
{
    std::string text = file.substr(0, file.find('\x1A'));
    std::vector<std::string> lines;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = i;
        while (j < text.size() && text[j] != '\r' && !(rules.anyLineEnd && text[j] == '\n'))
            ++j;
        lines.push_back(text.substr(i, j - i));
        // An LF right after a CR belongs to the same line end even without anyLineEnd; an LF alone
        // then stays part of the line.
        if (j < text.size() && text[j] == '\r' && j + 1 < text.size() && text[j + 1] == '\n')
            ++j;
        i = j + 1;
    }
    const std::size_t m = needle.size();
    Hits hits;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        const std::set<std::size_t> starts = boundariesOf(line, rules.encoding == Encoding::utf8());
        // Without wholeLine a match must end within the first 255 bytes: six bytes at 249 still
        // count, at 250 they do not.
        const std::size_t searched = rules.wholeLine ? line.size() : std::min<std::size_t>(line.size(), 255);
        auto matchesAt = [&](std::size_t p) {
            // Both ends must fall between characters, so a match can neither begin nor stop inside
            // one.
            if (rules.wholeCharacters && (!starts.count(p) || !starts.count(p + m)))
                return false;
            for (std::size_t k = 0; k < m; ++k) {
                unsigned char a = static_cast<unsigned char>(line[p + k]), b = static_cast<unsigned char>(needle[k]);
                // With whole characters only a byte that begins a character is folded. テ (83 65)
                // and ウ (83 45) then differ, because their second bytes are compared as they are.
                bool fold = !caseSensitive && (!rules.wholeCharacters || starts.count(p + k));
                if (fold ? upperByte(a) != upperByte(b) : a != b)
                    return false;
            }
            return true;
        };
        // The sum is compared, not searched - m, which would wrap around for a line shorter than
        // the search string.
        for (std::size_t p = 0; p + m <= searched; ++p) {
            if (!matchesAt(p))
                continue;
            std::string shown;
            if (p + m <= 255) {
                shown = line.substr(0, 255);
            } else {
                // Puts the match near the middle of the piece: a single byte at 300 gives 300 -
                // 127 = 173. This cannot go below zero, because p + m is over 255 here and the
                // search strings are short.
                std::size_t start = p - (255 - m) / 2;
                // Moves forward to the beginning of a character, but never past the match.
                while (start < p && !starts.count(start))
                    ++start;
                std::size_t size = std::min<std::size_t>(255, line.size() - start);
                // A piece under 255 bytes reaches the line's end and cuts nothing off there. A
                // full one may end inside a character, so it is shortened to a boundary, though
                // not into the match.
                if (size == 255)
                    while (start + size > p + m && !starts.count(start + size))
                        --size;
                shown = line.substr(start, size);
                if (middlePieces)
                    ++*middlePieces;
            }
            hits.push_back({shown, static_cast<std::int64_t>(n + 1)});
            break;
        }
    }
    return hits;
}

// Random files and search strings: bytes that meet the rules' edges often
// (line ends of each kind, 0x1A, double-byte characters of both code pages,
// long lines that outgrow the blocks).
class RandomCases {
public:
    // One seed gives one sequence of draws. Each pick moves the generator on, so adding or
    // reordering a draw changes the cases that follow it.
    explicit RandomCases(unsigned seed) : random_(seed) {}

    // Gives 0 to n - 1; n must be at least 1, since n - 1 would wrap around at zero.
    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

    // May return an empty file, as the number of parts can be zero. A 0x1A is one of the nineteen
    // pieces, so the searched text often ends well before the file does.
    std::string file(bool large)
    {
        std::string file;
        const std::size_t parts = pick(large ? 3000 : 200);
        // Now and then a long line, so that lines outgrow the blocks.
        for (std::size_t k = 0; k < parts; ++k)
            file += pick(50) == 0 ? std::string(pick(700), 'a') : kPieces[pick(kPieces.size())];
        return file;
    }
    std::string needle() { return kNeedles[pick(kNeedles.size())]; }

private:
    // The lone bytes 81, E3 and 82 join with whatever piece comes next, which produces broken and
    // accidental characters as well as proper ones.
    const std::vector<std::string> kPieces = {"a", "A", "b", "\r", "\n", "\r\n", "\x1A", "\\", "\x95\x5C", "\x83\x65",
        "\x83\x45", "e", "E", "\xE3\x81\x82", "\x81", "\xE3", "\xC3\xA9", "\x82", "xx"};
    // Several of these occur inside a piece: 81 82 is the tail of E3 81 82, and "e" the second
    // byte of 83 65. "b\na" can match only where an LF does not end a line.
    const std::vector<std::string> kNeedles = {"a", "ab", "\\", "e", "E", "\x83\x65", "\x81\x82", "\x82", "\xA9",
        "b\na", "\xE3\x81\x82", "aaa"};
    std::mt19937 random_;
};

// The scan, on both kernels, against the line-by-line rules; the hits the
// rules give.
std::size_t expectAgreement(const std::string& file, const std::string& needle, bool caseSensitive,
    const SearchRules& rules, std::size_t blockSize)
{
    // Prints the file and the search string escaped, so a failing random case can be rebuilt from
    // the message.
    SCOPED_TRACE(testing::Message() << "rules " << rules.anyLineEnd << rules.wholeLine << rules.wholeCharacters
                                    << (rules.encoding == Encoding::utf8()) << " case " << caseSensitive << " block " << blockSize << " needle "
                                    << testing::PrintToString(needle) << " file " << testing::PrintToString(file));
    const Hits expected = reference(file, needle, caseSensitive, rules);
    EXPECT_EQ(scanned(file, needle, caseSensitive, rules, blockSize), expected);
    EXPECT_EQ(scanned(file, needle, caseSensitive, rules, blockSize, ScanKernel::Portable), expected);
    return expected.size();
}

// A block of one byte is shorter than a CR LF or a double-byte character, so these are bound to be
// split between blocks.
const std::vector<std::size_t> kBlockSizes = {1, 7, 64, 300, 4096};

TEST(LineScannerRules, AgreesWithTheLineByLineRulesOnRandomFiles)
{
    RandomCases cases(11);
    // The cases must reach every part of the rules: many hits, some of them
    // pieces from the middle of long lines.
    std::size_t hits = 0, middlePieces = 0;
    // Stops at the first failing round, whose trace would otherwise be buried under those of later
    // ones.
    for (int round = 0; round < 3000 && !HasFailure(); ++round) {
        SCOPED_TRACE(round);
        const std::string file = cases.file(round % 10 == 0);
        const std::string needle = cases.needle();
        const SearchRules rules{.anyLineEnd = cases.pick(2) == 1, .wholeLine = cases.pick(2) == 1,
            .wholeCharacters = cases.pick(2) == 1, .encoding = cases.pick(2) == 1 ? Encoding::utf8() : Encoding::shiftJis()};
        const bool caseSensitive = cases.pick(2) == 1;
        const std::size_t blockSize = kBlockSizes[cases.pick(kBlockSizes.size())];
        hits += expectAgreement(file, needle, caseSensitive, rules, blockSize);
        // Runs the reference again only for its count of middle pieces, which expectAgreement does
        // not ask for; the hits are already in the sum.
        reference(file, needle, caseSensitive, rules, &middlePieces);
    }
    EXPECT_GT(hits, 1'500u);
    // Such a piece needs wholeLine and a first match that ends past byte 255, so it is much rarer
    // than a hit.
    EXPECT_GT(middlePieces, 50u);
}

// Each of the sixteen combinations of the rules on cases of its own, in
// both letter-case modes and every block size.
TEST(LineScannerRules, AgreesWithTheLineByLineRulesUnderEveryCombination)
{
    RandomCases cases(29);
    for (int combination = 0; combination < 16; ++combination) {
        // Each bit switches one rule: 5 is 1 + 4, which sets anyLineEnd and wholeCharacters and
        // leaves Shift JIS as the encoding.
        const SearchRules rules{.anyLineEnd = (combination & 1) != 0, .wholeLine = (combination & 2) != 0,
            .wholeCharacters = (combination & 4) != 0, .encoding = (combination & 8) != 0 ? Encoding::utf8() : Encoding::shiftJis()};
        std::size_t hits = 0;
        for (int round = 0; round < 200 && !HasFailure(); ++round) {
            SCOPED_TRACE(round);
            const std::string file = cases.file(round % 20 == 0);
            const std::string needle = cases.needle();
            // Letter case alternates with a period of two and block size with one of five, so any
            // ten rounds in a row cover every pair of them.
            hits += expectAgreement(file, needle, round % 2 == 0, rules, kBlockSizes[round % kBlockSizes.size()]);
        }
        // Checked for each combination, because a total over all sixteen could hide one that finds
        // next to nothing.
        EXPECT_GT(hits, 50u) << "combination " << combination;
    }
}

TEST(LineScannerRules, LineEndsOfEveryKind)
{
    const SearchRules anyLineEnd{.anyLineEnd = true};
    struct Case {
        const char* name;
        std::string bytes;
        Hits hits;
    };
    // In the mixed case the lines are a, b, c, find, an empty one and find: the empty line counts,
    // which makes the last hit number 6.
    const Case cases[] = {
        {"LF", "x\nfind\nx\nfind again\n", {{"find", 2}, {"find again", 4}}},
        {"CR", "x\rfind\rx\r", {{"find", 2}}},
        {"CR LF", "x\r\nfind\r\n", {{"find", 2}}},
        {"mixed", "a\r\nb\nc\rfind\n\nfind", {{"find", 4}, {"find", 6}}},
        {"0x1A ends the file", "x\nfind\x1A\nfind\n", {{"find", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scanned(c.bytes, "find", true, anyLineEnd), c.hits);
    }
    // Without the rule an LF file is one line.
    EXPECT_EQ(scanned("x\nfind\n", "find", true, {.wholeLine = true}), (Hits{{"x\nfind\n", 1}}));
}

TEST(LineScannerRules, HitAtByte300OfA70000ByteLine)
{
    const std::string line = std::string(300, 'a') + "needle" + std::string(70'000 - 306, 'b');
    const std::string file = "first\n" + line + "\nlast needle\n";
    const SearchRules both{.anyLineEnd = true, .wholeLine = true};
    const Hits hits = scanned(file, "needle", true, both);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].number, 2);
    // By the reference's rule the piece begins at 300 - 124 = 176 and ends at 431, so the match at
    // 300 to 306 lies well inside it.
    EXPECT_EQ(hits[0].line.size(), 255u);
    EXPECT_NE(hits[0].line.find("needle"), std::string::npos);
    EXPECT_EQ(hits[1], (Hit{"last needle", 3}));
    // Past the first 255 bytes only the whole-line rule finds it.
    EXPECT_EQ(scanned(file, "needle", true, {.anyLineEnd = true}), (Hits{{"last needle", 3}}));
}

TEST(LineScannerRules, ShiftJisCharactersStayWhole)
{
    const std::string hyouji = "\x95\x5C\x8E\xA6"; // 表示
    const std::string te = "\x83\x65", u = "\x83\x45"; // テ, ウ
    const SearchRules whole{.wholeCharacters = true};
    struct Case {
        std::string file, needle;
        bool caseSensitive;
        SearchRules rules;
        std::size_t hits;
    };
    // The second byte of 表 is a backslash and that of ウ an "E", so both are found byte by byte and
    // refused as whole characters. The last case shows that single-byte letters still fold under
    // the whole-character rule.
    const Case cases[] = {
        {hyouji + "\r\n", "\\", true, {}, 1},
        {hyouji + "\r\n", "\\", true, whole, 0},
        {hyouji + "\\\r\n", "\\", true, whole, 1},
        {hyouji + "\r\n", "\\", false, whole, 0},
        {u + "\r\n", te, false, {}, 1},
        {u + "\r\n", te, false, whole, 0},
        {te + "\r\n", u, false, whole, 0},
        {te + "\r\n", te, false, whole, 1},
        {te + "\r\n", te, true, whole, 1},
        {u + "\r\n", "E", true, whole, 0},
        {"abc\r\n", "B", false, whole, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.file) + " " + testing::PrintToString(c.needle));
        EXPECT_EQ(scanned(c.file, c.needle, c.caseSensitive, c.rules).size(), c.hits);
    }
}

TEST(LineScannerRules, Utf8HitsDoNotStraddleACharacter)
{
    const SearchRules utf8Whole{.wholeCharacters = true, .encoding = Encoding::utf8()};
    const std::string a = "\xE3\x81\x82", i = "\xE3\x81\x84"; // あ, い
    struct Case {
        std::string file, needle;
        std::size_t hits;
    };
    // In あい characters begin at 0 and 3. The bytes 82 E3 match at 2 and 81 82 at 1, both inside あ,
    // while い matches from 3 to the line's end at 6.
    const Case cases[] = {
        {a + i + "\n", "\x82\xE3", 0},  // the end of あ and the start of い
        {a + i + "\n", "\x81\x82", 0},
        {a + i + "\n", i, 1},
        {"\x81\x82\n", "\x82", 1},       // invalid bytes are characters of their own
        {"\xE3\x81" "x\n", "\x81", 1},
        {"caf\xC3\xA9\n", "caf", 1},
    };
    // The second scan is the control: it finds each search string once, so a count of zero in the
    // first comes from the whole-character rule and not from bytes that are absent.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.file) + " " + testing::PrintToString(c.needle));
        EXPECT_EQ(scanned(c.file, c.needle, true, utf8Whole).size(), c.hits);
        // Byte by byte every one of them is found.
        EXPECT_EQ(scanned(c.file, c.needle, true, {.encoding = Encoding::utf8()}).size(), 1u);
    }
}

} // namespace
} // namespace merivand
