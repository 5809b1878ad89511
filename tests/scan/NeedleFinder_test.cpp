/*
 * Checks the needle search against a plain reference that upper-cases both strings and calls
 * std::string::find. Two tests compare whole lists of match positions; the third compares the line
 * ends added up across calls with a byte-by-byte count. Each search is run with both kernels,
 * which must agree with the same expected values. A match may begin at the last position searched
 * and reach past it, so the searched bytes are copied into a longer buffer that stays readable
 * beyond their end.
 */
#include "scan/NeedleFinder.h"

#include "scan/UpperCase.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace merivand {
namespace {

using namespace std::string_literals;

// Where the finder finds `needle` beginning in `bytes`: every occurrence,
// found one after the other from the position after the last.  The bytes
// after `bytes` that find() may read are there: `after`, then bytes that
// hold no part of a match.
std::vector<std::size_t> found(const std::string& bytes, const std::string& needle, bool caseSensitive,
    ScanKernel kernel, const std::string& after = "")
{
    const NeedleFinder finder(needle, caseSensitive, kernel);
    // A match at the last position needs needle.size() - 1 bytes past the end, which this padding
    // covers even when `after` is empty. No needle used here contains '#', so the padding cannot
    // complete a match that the model does not see.
    const std::string padded = bytes + after + std::string(needle.size(), '#');
    const char* begin = padded.data();
    // Bounds where a match may begin, not the bytes it may cover.
    const char* end = begin + bytes.size();
    std::vector<std::size_t> at;
    std::size_t lineEnds = 0;
    for (const char* p = begin; p < end;) {
        const char* hit = finder.find(p, end, lineEnds);
        if (hit == nullptr)
            break;
        at.push_back(static_cast<std::size_t>(hit - begin));
        // Steps one past the start of the hit, not past the whole match, so overlapping
        // occurrences are listed too. After a hit at the last position p equals end, and find() is
        // not called with an empty range.
        p = hit + 1;
    }
    return at;
}

// The occurrence test as the line-by-line loop has it: the upper-cased
// bytes against the upper-cased search string, in case-insensitive mode.
std::vector<std::size_t> model(
    const std::string& bytes, const std::string& needle, bool caseSensitive, const std::string& after = "")
{
    // Works on copies because upperCaseBytes() changes bytes in place. `after` is joined on before
    // the search so that a match can run across the end of `bytes`.
    std::string text = bytes + after;
    std::string wanted = needle;
    if (!caseSensitive) {
        upperCaseBytes(text.data(), text.size());
        upperCaseBytes(wanted.data(), wanted.size());
    }
    std::vector<std::size_t> at;
    // The bound is on the start of the match, so one beginning in `after` is dropped. npos is the
    // largest size_t and ends the loop through the same test.
    for (std::size_t p = text.find(wanted); p < bytes.size(); p = text.find(wanted, p + 1))
        at.push_back(p);
    return at;
}

void expectFound(const std::string& bytes, const std::string& needle, bool caseSensitive,
    const std::vector<std::size_t>& expected, const std::string& after = "")
{
    for (ScanKernel kernel : {ScanKernel::Fastest, ScanKernel::Portable}) {
        SCOPED_TRACE(kernel == ScanKernel::Fastest ? "fastest" : "portable");
        EXPECT_EQ(found(bytes, needle, caseSensitive, kernel, after), expected);
    }
}

TEST(NeedleFinder, EdgesOfTheOccurrenceTest)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string needle;
        bool caseSensitive;
        std::vector<std::size_t> expected;
        std::string after = ""; // read after the bytes searched
    };
    const std::string x63 = std::string(63, 'x');
    // 255 bytes are 51 rounds of the five, so the last byte is '['. Upper-casing changes only the
    // b of each round: the other-case copy below differs in 51 bytes, enough to fail when case
    // counts.
    const std::string long255 = [] {
        std::string s;
        for (int i = 0; i < 255; ++i)
            s += "Ab9@["[i % 5];
        return s;
    }();
    std::string long255Other = long255;
    upperCaseBytes(long255Other.data(), long255Other.size());
    // The expected values are offsets into `bytes` alone. In the case of 255 bytes from the last
    // position, `bytes` is "-A": the match at 1 takes one byte from it and the other 254 from
    // `after`.
    const std::vector<Case> cases = {
        {"one byte, a letter, both cases", "aAb", "a", false, {0, 1}},
        {"one byte, case-sensitive", "aAb", "a", true, {0}},
        {"one byte, not a letter: its 0x20 neighbour is another byte", "@`[{^~", "@", false, {0}},
        {"neighbours of letters stay apart", "`{@[^~_\x7f", "[", false, {3}},
        {"a search string of punctuation in both modes", "a^b~c^", "~", false, {3}},
        {"a trail byte in a-z is upper-cased like any byte", "\x83\x65\x83\x45", "\x83\x45", false, {0, 2}},
        {"the same trail byte, case-sensitive", "\x83\x65\x83\x45", "\x83\x45", true, {2}},
        {"a trail byte above 0x7F is no letter", "\x83\xc5\x83\xe5", "\x83\xe5", false, {2}},
        {"a candidate at the last position of a 64-byte stretch", x63 + "the", "THE", false, {63}},
        {"a candidate as the last position searched", x63 + "x" + "t", "t", false, {64}},
        {"the last position searched, the match reaching past it", x63 + "T", "th", false, {63}, "H"},
        {"a 64-byte stretch and one more, the match reaching past it", x63 + "xT", "the", false, {64}, "he"},
        {"255 bytes from the last position searched", "-" + long255.substr(0, 1), long255, false, {1},
         long255.substr(1)},
        {"255 bytes, the other case", long255Other, long255, false, {0}},
        {"255 bytes, case-sensitive", long255Other, long255, true, {}},
        {"255 bytes, exact", "q" + long255, long255, true, {1}},
        {"255 bytes, the last byte differs", long255.substr(0, 254) + "!", long255, false, {}},
        {"four bytes: the two words of the test overlap", "abcXabcdABCD", "abcd", false, {4, 8}},
        {"seven bytes", "abcdefXabcdefgABCDEFG", "abcdefg", false, {7, 14}},
        {"nine bytes", "abcdefghXabcdefghi", "ABCDEFGHI", false, {9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Tests the table against the model first, so that a wrong expectation is told apart from
        // a wrong finder.
        EXPECT_EQ(model(c.bytes, c.needle, c.caseSensitive, c.after), c.expected); // as the loop has it
        expectFound(c.bytes, c.needle, c.caseSensitive, c.expected, c.after);
    }
}

// Every length the word-wise test handles differently, with one byte of an
// occurrence changed to its 0x20 neighbour at each place in turn: only a
// letter in case-insensitive mode still agrees.
TEST(NeedleFinder, EveryByteOfTheSearchStringCounts)
{
    const std::string alphabet = "aZ@[`{0 \x83\xe0"s;
    for (std::size_t size : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 64, 65, 254, 255}) {
        std::string needle;
        // 7 and the alphabet's 10 bytes share no factor, so any ten places in a row use every byte
        // once. Size 3 picks indexes 3, 0 and 7, giving "[a ".
        for (std::size_t i = 0; i < size; ++i)
            needle += alphabet[(i * 7 + size) % alphabet.size()];
        for (bool caseSensitive : {true, false})
            for (std::size_t changed = 0; changed < size; ++changed) {
                SCOPED_TRACE("size " + std::to_string(size) + ", byte " + std::to_string(changed)
                    + (caseSensitive ? ", case-sensitive" : ", case-insensitive"));
                // Starting at 61 makes needles of four bytes or more run across offset 64.
                std::string bytes = std::string(61, '-') + needle + "-";
                // Flips one bit: 'a' becomes 'A', which still matches when case is ignored, but
                // '@' becomes '`', which must not.
                bytes[61 + changed] = static_cast<char>(bytes[61 + changed] ^ 0x20);
                const std::vector<std::size_t> expected = model(bytes, needle, caseSensitive);
                const char b = needle[changed];
                const bool letter = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
                // Keeps the model honest as well, since the finder is compared only with what the
                // model returns.
                EXPECT_EQ(expected.size(), !caseSensitive && letter ? 1u : 0u);
                expectFound(bytes, needle, caseSensitive, expected);
            }
    }
}

// The line ends find() adds up, in both readings, against a count byte by
// byte: random text of CRs, LFs, CR LFs and letters, long enough to pass
// many stretches and the counters' flush, with a few occurrences planted,
// with and without a 0x1A, each find() going on from the place after the
// last one's.
TEST(NeedleFinder, CountsTheLineEndsUpToWhereItStops)
{
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 random(20270104);
    // There is no q here, so "zq" comes only from planting, while a lone z gives the finder false
    // starts.
    const std::string alphabet = "\r\n\r\nxxxxxyz";
    for (std::size_t size : std::vector<std::size_t>{1, 63, 64, 65, 127, 128, 129, 700, 8063, 8064, 8193, 16385, 40000}) {
        for (bool withEndOfFile : {false, true}) {
            std::string bytes(size, 'x');
            for (char& byte : bytes)
                byte = alphabet[random() % alphabet.size()];
            // Size 1 is left out because it has no room for two bytes and would make the modulus
            // zero.
            for (int planted = 0; planted < 3 && size > 1; ++planted)
                bytes.replace(random() % (size - 1), 2, "zq");
            if (withEndOfFile)
                bytes[random() % size] = '\x1a';
            // The LF after the text makes a CR in the last place half of a CR LF whose LF is
            // outside the range, so the Any reading does not count it. It also keeps
            // padded[counted + 1] valid there.
            const std::string padded = bytes + "\n" + std::string(4, '#');
            for (auto ends : {NeedleFinder::LineEnds::CarriageReturn, NeedleFinder::LineEnds::Any})
                for (ScanKernel kernel : {ScanKernel::Fastest, ScanKernel::Portable}) {
                    SCOPED_TRACE(testing::Message() << size << (withEndOfFile ? " with 0x1A " : " ")
                                                    << (ends == NeedleFinder::LineEnds::Any ? "any" : "CR")
                                                    << (kernel == ScanKernel::Fastest ? " fastest" : " portable"));
                    const NeedleFinder finder("zq", true, kernel, ends);
                    const char* begin = padded.data();
                    const char* end = begin + size;
                    // Set to zero once per text, not per call: find() adds to it, so it is
                    // compared with a running total.
                    std::size_t lineEnds = 0;
                    std::size_t expected = 0;
                    std::size_t counted = 0;
                    for (const char* p = begin; p < end;) {
                        const char* hit = finder.find(p, end, lineEnds);
                        const std::size_t stop = hit ? static_cast<std::size_t>(hit - begin) : size;
                        // In the Any reading a CR LF counts once, at its LF. "\r\n\n" gives 2 line
                        // ends there, but 1 when only CRs count.
                        for (; counted < stop; ++counted)
                            expected += ends == NeedleFinder::LineEnds::Any
                                ? bytes[counted] == '\n' || (bytes[counted] == '\r' && padded[counted + 1] != '\n')
                                : bytes[counted] == '\r';
                        ASSERT_EQ(lineEnds, expected);
                        // find() also stops at a 0x1A, which ends the text here; any other hit has
                        // to be a planted "zq".
                        if (hit == nullptr || *hit == '\x1a')
                            break;
                        ASSERT_EQ(padded.compare(stop, 2, "zq"), 0);
                        // The skipped byte is a z, never a line end, so neither count loses
                        // anything.
                        p = hit + 1;
                    }
                }
        }
    }
}

} // namespace
} // namespace merivand
