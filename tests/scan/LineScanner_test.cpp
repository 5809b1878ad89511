/*
 * Checks LineScanner against a plain loop that reads the same bytes through a TextChannel and
 * searches them line by line. fastHits runs the scanner over bytes in memory with a chosen block
 * size, kernel and read size, while referenceHits writes the bytes to a file and builds its list
 * with std::string::find. The random tests compare the two lists; the table tests go through
 * expectHits, with the hits written out by hand. Two further tests drive the scanner directly, one
 * with a sink that stops it and one with a matcher that refuses candidates. Hits pair a line's
 * text with its number, counted from 1.
 */
#include "scan/LineScanner.h"

#include "ScanHits.h"

#include "platform/CodePage.h"
#include "scan/MakeMatcher.h"
#include "scan/UpperCase.h"
#include "support/TempDir.h"
#include "workfiles/TextChannel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace merivand {
namespace {

using namespace std::string_literals;
using test::Hits;
using test::hitsOf;
using test::TempDir;
using test::writeFile;

// The search string as the line-by-line loop compares it.
std::string compareForm(std::string_view searchString, bool caseSensitive)
{
    std::string compared(searchString);
    // Folding works on single bytes, so the second byte of a double-byte character changes too: 83
    // 65 becomes 83 45. The DoubleByteCharacters rows rely on this.
    if (!caseSensitive)
        upperCaseBytes(compared.data(), compared.size());
    return compared;
}

// The fast scan over `bytes`, fed in pieces of at most `readSize` bytes.
Hits fastHits(const std::string& bytes, std::string_view searchString, bool caseSensitive,
    std::size_t blockSize = LineScanner::kDefaultBlockSize, ScanKernel kernel = ScanKernel::Fastest,
    std::size_t readSize = SIZE_MAX)
{
    LineScanner scanner(searchString, caseSensitive, {}, blockSize, kernel);
    return hitsOf(scanner, bytes, readSize);
}

// The loop of the search run done the plain way, through a text channel:
// while not at end, read a line, form the compare copy, count, test.
Hits referenceHits(const TempDir& dir, const std::string& bytes, std::string_view searchString, bool caseSensitive)
{
    // A new file each time: truncating a file over and over makes the host
    // write it out each time.
    static int files = 0;
    // The counter is static, so names stay distinct across calls that share one directory, as the
    // 3000 rounds of the random test do.
    const std::string path = dir.file("scanned" + std::to_string(++files) + ".txt");
    writeFile(path, bytes);
    // Folded once, before the loop; the lines are folded one at a time below and must go through
    // the same folding to compare equal.
    const std::string wanted = compareForm(searchString, caseSensitive);
    TextChannel channel;
    channel.bind(path);
    channel.openForReading();
    Hits hits;
    std::int64_t number = 0;
    while (!channel.atEnd()) {
        // The line itself stays as read and goes into the hit; only the copy is folded. A hit for
        // "abc" in "xAbCx" therefore shows "xAbCx".
        ShortString line = channel.readLine();
        std::string copy = caseSensitive ? line.bytes() : upperCase(line).bytes();
        ++number;
        // std::string::find places an empty string at offset 0 of any line, so without the first
        // check an empty search string would hit every line instead of none.
        if (!wanted.empty() && copy.find(wanted) != std::string::npos)
            hits.push_back({line.bytes(), number});
    }
    channel.close();
    return hits;
}

std::string repeat(std::string_view piece, std::size_t times)
{
    std::string s;
    for (std::size_t i = 0; i < times; ++i)
        s += piece;
    return s;
}

// The most important property: whatever the bytes, the block size and the
// way the host hands the bytes over, the fast scan finds exactly what the
// line-by-line loop finds.
TEST(LineScanner, AgreesWithTheLineByLineLoopOnRandomInput)
{
    TempDir dir;
    // A fixed seed repeats the same rounds on each run with the same standard library, so a round
    // number from a failure trace can be run again.
    std::mt19937 random(20240501);
    // A small alphabet, so that line ends, 0x1A, both letter cases and the
    // search string's bytes meet often.
    const std::string alphabet = "\r\r\r\n\n\naAbB  E\x83\x65\x45\x1a"s;
    // LF is among these bytes because a lone LF is part of a line and can be found. CR is left out
    // here and gets its own needle below.
    const std::string needleBytes = "aAbBE \x83\x65\x45\n"s;
    // Sizes of a few bytes split lines and needles over many blocks; those around 255, 256 and 511
    // put block ends close to the line limit and its double.
    const std::vector<std::size_t> blockSizes = {1, 2, 3, 5, 31, 64, 255, 256, 257, 300, 511, 512, 1000, 4096};
    // Gives 0 to n - 1. n must not be 0, since n - 1 would then wrap round to the largest size_t.
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };

    int compared = 0;
    int withHits = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string bytes;
        // May be 0, so empty files take part as well.
        const std::size_t pieces = pick(40);
        for (std::size_t i = 0; i < pieces; ++i) {
            switch (pick(10)) {
            case 0: // a long run, to cross the 255-byte limit and block ends
                bytes += std::string(200 + pick(400), "xa"[pick(2)]);
                break;
            case 1:
                bytes += "\r\n";
                break;
            default:
                for (std::size_t k = pick(12); k > 0; --k) {
                    char c = alphabet[pick(alphabet.size())];
                    // 0x1A cuts the file short; keep it rarer than the rest.
                    if (c == '\x1a' && pick(6) != 0)
                        c = 'a';
                    // 0x1A is one of the alphabet's 17 bytes and one pick of it in six is kept, so
                    // about one byte in 102 from this branch ends the file.
                    bytes += c;
                }
            }
        }
        std::string needle;
        switch (pick(12)) {
        case 3:
        case 4:
            // A piece of the bytes themselves: long strings that do occur,
            // at every offset of the vector loop's stretches.
            if (!bytes.empty()) {
                // pick needs a non-empty range, hence the check above; an empty file falls through
                // to the long needle instead. substr stops at the end of the bytes, so the needle
                // has 1 to 60 bytes.
                std::size_t from = pick(bytes.size());
                needle = bytes.substr(from, 1 + pick(60));
                break;
            }
            [[fallthrough]];
        case 0:
            // Lengths run from 250 to 259: up to 255 a run of x can still hold the needle, from
            // 256 on no searched line can.
            needle = std::string(250 + pick(10), 'x'); // around the line limit
            break;
        case 1:
            needle = "a\r"s; // a CR is never found
            break;
        case 2:
            needle = "\x1a"s;
            break;
        default:
            for (std::size_t k = 1 + pick(4); k > 0; --k)
                needle += needleBytes[pick(needleBytes.size())];
        }
        const bool caseSensitive = pick(2) == 0;
        const std::size_t blockSize = blockSizes[pick(blockSizes.size())];
        // In about one round of three the bytes arrive in pieces of 1 to 700, so that ends of
        // reads and ends of blocks fall in different places.
        const std::size_t readSize = pick(3) == 0 ? 1 + pick(700) : SIZE_MAX;
        // Built once per round, since neither block size, read size nor kernel may change the
        // result.
        const Hits expected = referenceHits(dir, bytes, needle, caseSensitive);
        for (ScanKernel kernel : {ScanKernel::Fastest, ScanKernel::Portable}) {
            SCOPED_TRACE("round " + std::to_string(round) + ", block " + std::to_string(blockSize) + ", read "
                + std::to_string(readSize) + (caseSensitive ? ", case-sensitive" : ", case-insensitive")
                + (kernel == ScanKernel::Fastest ? ", fastest" : ", portable") + ", bytes " + std::to_string(bytes.size()));
            // ASSERT leaves the test at the first difference, so the trace shows the one round
            // that failed and not thousands that follow.
            ASSERT_EQ(fastHits(bytes, needle, caseSensitive, blockSize, kernel, readSize), expected);
        }
        ++compared;
        withHits += !expected.empty();
    }
    // The generator must give cases with hits, or the comparison proves little.
    EXPECT_GT(withHits, compared / 4);
}

// Large files in the default block size, with hits on both sides of block
// ends and line numbers counted over many blocks.
TEST(LineScanner, AgreesWithTheLineByLineLoopOverManyBlocks)
{
    TempDir dir;
    std::mt19937 random(7);
    std::string bytes;
    while (bytes.size() < (std::size_t{3} << 20)) {
        // Lengths go up to 600, so many lines pass the 255-byte limit. A needle needs more than 3
        // bytes: at length 4 the offset is random() % 1, which is 0, and a length of 3 would
        // divide by zero.
        std::size_t length = std::uniform_int_distribution<std::size_t>(0, 600)(random);
        std::string line(length, 'q');
        if (length > 3 && random() % 5 == 0)
            line.replace(random() % (length - 3), 3, "NeE");
        // About a third of the pieces end in LF alone, which ends no line, so they join the next
        // piece. The needle of the joined piece may then lie past byte 255 and give no hit.
        bytes += line + (random() % 3 == 0 ? "\n"s : "\r\n"s);
    }
    for (bool caseSensitive : {true, false}) {
        SCOPED_TRACE(caseSensitive ? "case-sensitive" : "case-insensitive");
        Hits expected = referenceHits(dir, bytes, "nee", caseSensitive);
        EXPECT_EQ(fastHits(bytes, "nee", caseSensitive), expected);
        // The file holds the needle only as "NeE", so the case-sensitive run for "nee" expects an
        // empty list and the count can be asked of the other run alone.
        if (!caseSensitive) {
            EXPECT_GT(expected.size(), 1000u);
        }
    }
}

struct Case {
    const char* name;
    std::string bytes;
    std::string searchString;
    bool caseSensitive;
    Hits expected;
};

// Runs each row six times, with three block sizes and two kernels, against the same expected hits.
// A block of 3 bytes is shorter than most of the lines, so matches must also be found across block
// ends.
void expectHits(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::size_t blockSize : {std::size_t{3}, std::size_t{256}, LineScanner::kDefaultBlockSize})
            for (ScanKernel kernel : {ScanKernel::Fastest, ScanKernel::Portable}) {
                SCOPED_TRACE("block " + std::to_string(blockSize));
                EXPECT_EQ(fastHits(c.bytes, c.searchString, c.caseSensitive, blockSize, kernel), c.expected);
            }
    }
}

// The fifth line, "ab c", is in no expected list: the space breaks the string in either mode.
TEST(LineScanner, CaseModes)
{
    const std::string text = "ABC\r\nAbc\r\naBc\r\nabc\r\nab c\r\n";
    expectHits({
        {"insensitive finds every case", text, "abc", false, {{"ABC", 1}, {"Abc", 2}, {"aBc", 3}, {"abc", 4}}},
        {"insensitive, typed in capitals", text, "ABC", false, {{"ABC", 1}, {"Abc", 2}, {"aBc", 3}, {"abc", 4}}},
        {"sensitive finds only abc", text, "abc", true, {{"abc", 4}}},
        {"sensitive finds only ABC", text, "ABC", true, {{"ABC", 1}}},
    });
}

TEST(LineScanner, DoubleByteCharacters)
{
    const std::string te = programText("テ");  // 83 65
    const std::string u = programText("ウ");   // 83 45
    // The rows below only mean something with these exact bytes, so ASSERT ends the test here if
    // programText yields others.
    ASSERT_EQ(te, "\x83\x65"s);
    ASSERT_EQ(u, "\x83\x45"s);
    const std::string text = "x" + te + "\r\n" + "y" + u + "\r\n";
    expectHits({
        {"te finds u, insensitive", text, te, false, {{"x" + te, 1}, {"y" + u, 2}}},
        {"u finds te, insensitive", text, u, false, {{"x" + te, 1}, {"y" + u, 2}}},
        {"te only te, sensitive", text, te, true, {{"x" + te, 1}}},
        {"E inside u, sensitive", text, "E", true, {{"y" + u, 2}}},
        {"E inside u and te, insensitive", text, "E", false, {{"x" + te, 1}, {"y" + u, 2}}},
        {"e inside te, sensitive", text, "e", true, {{"x" + te, 1}}},
    });
}

TEST(LineScanner, OnlyTheFirst255BytesOfALineAreSearched)
{
    // With 250 dots in front, "abcde" fills bytes 251 to 255 and is the last string that fits. One
    // more byte in front moves its end to 256, and "fgh" in line300 begins at 256.
    const std::string head(250, '.');
    const std::string line300 = head + "abcde" + "fghij" + std::string(40, '.');
    expectHits({
        {"ends at byte 255", head + "abcde\r\n", "abcde", true, {{head + "abcde", 1}}},
        {"ends at byte 256", head + "xabcde\r\n", "abcde", true, {}},
        {"begins past 255", line300 + "\r\n", "fgh", true, {}},
        {"inside, line written cut", line300 + "\r\n", "bcd", true, {{line300.substr(0, 255), 1}}},
        {"next line counts again", line300 + "\r\n" + "fgh\r\n", "fgh", true, {{"fgh", 2}}},
        {"a string longer than 255", std::string(300, 'a'), std::string(256, 'a'), true, {}},
        {"a string of exactly 255", std::string(300, 'a'), std::string(255, 'a'), true, {{std::string(255, 'a'), 1}}},
    });
}

TEST(LineScanner, LineEnds)
{
    // Since LF ends no line, "ab", LF and these 300 bytes form one line of more than 255 bytes,
    // and the hit shows its first 255.
    const std::string lf(300, 'x');
    expectHits({
        {"LF alone is no line end", "ab\ncd\nef\n", "ef", true, {{"ab\ncd\nef\n", 1}}},
        {"LF-only file, 255 bytes written", "ab\n" + lf + "\n", "ab", true, {{("ab\n" + lf).substr(0, 255), 1}}},
        {"a string holding LF", "ab\ncd", "b\nc", true, {{"ab\ncd", 1}}},
        {"the LF of CR LF is no byte of the line", "ab\r\ncd", "\nc", true, {}},
        {"an LF after the skipped one is", "ab\r\n\ncd", "\nc", true, {{"\ncd", 2}}},
        {"CR alone ends a line", "ab\rcd\rab", "ab", true, {{"ab", 1}, {"ab", 3}}},
        {"CR CR LF encloses an empty line", "a\r\r\nab", "ab", true, {{"ab", 3}}},
        {"no line end at the end", "x\r\nab", "ab", true, {{"ab", 2}}},
        {"a CR is never found", "a\rb", "a\rb", true, {}},
    });
}

TEST(LineScanner, NothingAfterCtrlZ)
{
    // The literals are split after \x1a because a hex escape takes in any hex digits that follow:
    // "\x1acd" would be read as one escape.
    expectHits({
        {"after 0x1A on the line", "ab\x1a" "cd\r\n", "cd", true, {}},
        {"the line ends before 0x1A", "abc\x1a" "d", "abc", true, {{"abc", 1}}},
        {"a string across 0x1A", "ab\x1a" "cd", "bc", true, {}},
        {"later lines", "x\r\n\x1a" "ab\r\nab\r\n", "ab", true, {}},
        {"0x1A is never found", "a\x1a", "\x1a", true, {}},
    });
}

TEST(LineScanner, HitsPerLine)
{
    expectHits({
        {"two occurrences, one hit", "abab\r\nab ab\r\n", "ab", true, {{"abab", 1}, {"ab ab", 2}}},
        {"a string of spaces", "a b\r\na  b\r\n  \r\n", "  ", true, {{"a  b", 2}, {"  ", 3}}},
        {"lines 3 and 10", "1\r\n2\r\nfind\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\nfind me\r\n11\r\n", "find", true,
            {{"find", 3}, {"find me", 10}}},
        {"an empty file", "", "a", true, {}},
        {"the line written as read", "xAbCx\r\n", "abc", false, {{"xAbCx", 1}}},
    });
}

// A sink's false ends the scan at once, from either question.
TEST(LineScanner, ASinkThatSaysStopEndsTheScanThere)
{
    // Both limits start at SIZE_MAX, which 1000 lines never reach, so a test sets just the one it
    // wants to stop at.
    struct Stopping : HitSink {
        std::size_t hitsBeforeStop = SIZE_MAX;
        std::size_t readsBeforeStop = SIZE_MAX;
        std::vector<std::int64_t> numbers;
        bool hit(const merivand::Hit& hit) override
        {
            // The hit is recorded before the limit is tested, so the one that stops the scan is in
            // the list too: with a limit of 2, the second hit gives 2 < 2, false, and the numbers
            // are 1 and 2.
            numbers.push_back(hit.lineNumber);
            return numbers.size() < hitsBeforeStop;
        }
        // Compares before it lowers the count, so 0 refuses the very first question.
        bool mayRead() override { return readsBeforeStop-- > 0; }
    };
    const std::string bytes = repeat("ab\r\n", 1000);
    for (std::size_t blockSize : {std::size_t{7}, LineScanner::kDefaultBlockSize}) {
        SCOPED_TRACE(blockSize);
        // The same scanner runs all three scans. The last must find 1000 hits numbered afresh, so
        // nothing may be left over from the two that were cut short.
        LineScanner scanner("ab", true, {}, blockSize);
        Stopping atTheSecondHit;
        atTheSecondHit.hitsBeforeStop = 2;
        EXPECT_FALSE(scanner.scan(test::readerOf(bytes), atTheSecondHit));
        EXPECT_EQ(atTheSecondHit.numbers, (std::vector<std::int64_t>{1, 2}));
        Stopping beforeAnyRead;
        beforeAnyRead.readsBeforeStop = 0;
        EXPECT_FALSE(scanner.scan(test::readerOf(bytes), beforeAnyRead));
        EXPECT_TRUE(beforeAnyRead.numbers.empty());
        Stopping never;
        EXPECT_TRUE(scanner.scan(test::readerOf(bytes), never));
        EXPECT_EQ(never.numbers.size(), 1000u);
    }
}

// A matcher of its own plugs in where the literal finder does: here one
// that wraps it and turns down every occurrence right after a '-'.  The
// scan goes on to the next candidate of the line.
TEST(LineScanner, AMatcherWrappingAnotherPlugsIn)
{
    // find passes the inner matcher's candidates on unchanged, dashes or not; the refusal happens
    // in matchAt, which answers kNoMatch for the place.
    struct NotAfterDash : Matcher {
        std::unique_ptr<Matcher> inner = makeMatcher("ab", true, {});
        std::size_t reach() const override { return inner->reach(); }
        const char* find(const char* begin, const char* end, std::size_t& lineEnds) const override
        {
            return inner->find(begin, end, lineEnds);
        }
        std::size_t matchAt(const LineReader& reader, std::size_t at) const override
        {
            // At the very start of the bytes, with base and at both 0, there is no byte in front
            // to look at, and the sum keeps the read from happening.
            if (reader.base() + at > 0 && reader.bytes()[at - 1] == '-')
                return kNoMatch;
            return inner->matchAt(reader, at);
        }
    };
    for (std::size_t blockSize : {std::size_t{3}, LineScanner::kDefaultBlockSize}) {
        SCOPED_TRACE(blockSize);
        LineScanner scanner(std::make_unique<NotAfterDash>(), {}, blockSize);
        EXPECT_EQ(hitsOf(scanner, "-ab\r\nab\r\n-ab ab\r\n-ab-ab\r\n"), (Hits{{"ab", 2}, {"-ab ab", 3}}));
    }
}

TEST(LineScanner, LineNumbersPast32767)
{
    std::string bytes = repeat("line\r\n", 40000) + "hit\r\n" + repeat("\n\r", 30000) + "hit";
    Hits hits = fastHits(bytes, "hit", true);
    EXPECT_EQ(hits, (Hits{{"hit", 40001}, {"hit", 70002}}));
}

} // namespace
} // namespace merivand
