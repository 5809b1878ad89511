#include "scan/FormFinder.h"

#include "scan/TextRules.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace merivand {
namespace {

using LineEnds = NeedleFinder::LineEnds;

// Each place found, with the line ends counted in front of it.
using Finds = std::vector<std::pair<std::size_t, std::size_t>>;

// What the finder finds in the first `size` bytes of `bytes`, the rest of
// them readable, each search going on from the place after the last.
Finds found(const std::vector<std::string>& forms, const std::string& bytes, std::size_t size, ScanKernel kernel,
    LineEnds lineEnds)
{
    const FormFinder finder(forms, kernel, lineEnds);
    const char* begin = bytes.data();
    Finds finds;
    std::size_t ends = 0;
    for (const char* p = begin; p < begin + size;) {
        const char* hit = finder.find(p, begin + size, begin + bytes.size(), ends);
        if (hit == nullptr)
            break;
        finds.emplace_back(hit - begin, ends);
        if (*hit == kEndOfFile)
            break;
        ends += *hit == kLineFeed || (*hit == kCarriageReturn && (lineEnds == LineEnds::CarriageReturn || hit[1] != kLineFeed));
        p = hit + 1;
    }
    return finds;
}

// The same place by place: a form agrees where its bytes that are readable
// agree; the file ends at a 0x1A.
Finds model(const std::vector<std::string>& forms, const std::string& bytes, std::size_t size, LineEnds lineEnds)
{
    Finds finds;
    std::size_t ends = 0;
    for (std::size_t p = 0; p < size; ++p) {
        bool agrees = bytes[p] == kEndOfFile;
        for (const std::string& form : forms) {
            std::size_t j = 0;
            while (j < form.size() && p + j < bytes.size() && bytes[p + j] == form[j])
                ++j;
            agrees = agrees || j == form.size() || p + j == bytes.size();
        }
        if (agrees)
            finds.emplace_back(p, ends);
        if (bytes[p] == kEndOfFile)
            break;
        const bool crAlone = bytes[p] == kCarriageReturn && (p + 1 >= bytes.size() || bytes[p + 1] != kLineFeed);
        ends += lineEnds == LineEnds::CarriageReturn ? bytes[p] == kCarriageReturn : bytes[p] == kLineFeed || crAlone;
    }
    return finds;
}

std::string randomBytes(std::mt19937& random, const std::string& alphabet, std::size_t size)
{
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i)
        bytes += alphabet[pick(random)];
    return bytes;
}

// Random forms of one to three bytes, few or many (more than the eight
// buckets), over random bytes of the same alphabet with line ends and the
// odd 0x1A: both kernels find what the model finds, with the same line
// ends counted, by either reading of line ends.
TEST(FormFinder, FindsWhatTheModelFinds)
{
    std::mt19937 random(32);
    const std::string alphabet = "tThH\x82\x94\x73\xEF\xBD\x80\r\n\r\n ";
    int findings = 0;
    for (int round = 0; round < 400; ++round) {
        std::vector<std::string> forms;
        const std::size_t count = 1 + round % 23;
        for (std::size_t i = 0; i < count; ++i)
            forms.push_back(randomBytes(random, alphabet.substr(0, 10), 1 + (round + i) % 3));
        std::string bytes = randomBytes(random, alphabet, 1 + static_cast<std::size_t>(random() % 300));
        if (round % 7 == 0)
            bytes[random() % bytes.size()] = kEndOfFile;
        // The bytes after the searched ones that may be read: none to three.
        const std::size_t size = bytes.size() - std::min<std::size_t>(bytes.size() - 1, round % 4);
        for (LineEnds lineEnds : {LineEnds::CarriageReturn, LineEnds::Any}) {
            const Finds expected = model(forms, bytes, size, lineEnds);
            findings += static_cast<int>(expected.size());
            for (ScanKernel kernel : {ScanKernel::Fastest, ScanKernel::Portable})
                EXPECT_EQ(found(forms, bytes, size, kernel, lineEnds), expected)
                    << "round " << round << (kernel == ScanKernel::Fastest ? " fastest" : " portable");
        }
    }
    EXPECT_GT(findings, 4000);
}

// The place test of a line: a form cut off by the line's end agrees.
TEST(FormFinder, StartsAtTellsEachPlace)
{
    const FormFinder finder({"ab", "\x82\x61", "x"}, ScanKernel::Portable, LineEnds::Any);
    const std::string line = "zab\x82\x61 xa";
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < line.size(); ++i)
        if (finder.startsAt(line, i))
            at.push_back(i);
    EXPECT_EQ(at, (std::vector<std::size_t>{1, 3, 6, 7}));
    EXPECT_FALSE(finder.startsAt("aB", 0));
}

} // namespace
} // namespace merivand
