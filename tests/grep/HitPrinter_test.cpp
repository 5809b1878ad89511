// What merivand-grep prints for a file's hits, in each of its outputs.
#include "grep/HitPrinter.h"

#include <gtest/gtest.h>

namespace merivand {
namespace {

using Output = GrepOptions::Output;

// One file "d/f.txt" with two hit lines, the second holding two matches.
std::string printed(HitPrinter::Style style)
{
    // Calls the printer in the order it expects for a file: begin, a hit for each line, then end
    // with the totals. All of them append to the same string, and which of them write anything
    // depends on the output.
    const HitPrinter printer(style);
    std::string out;
    printer.begin(out, "d/f.txt");
    // A span is a start and an end one past the last byte, so 2 to 5 in "a cat" is cat.
    const MatchSpan first[]{{2, 5}};
    const MatchSpan second[]{{0, 3}, {4, 7}};
    // The fields are the line number, the byte offset of the line in the file, its text without
    // the line feed, and the matches. The offset shows only in the JSON.
    printer.hit(out, "d/f.txt", {3, 10, "a cat", first});
    printer.hit(out, "d/f.txt", {12, 40, "cat\tcat", second});
    // Two hit lines, three matches and 100 bytes searched.
    printer.end(out, "d/f.txt", {2, 3, 100});
    return out;
}

TEST(HitPrinter, PrintsEachOutputAsGrepDoes)
{
    // The style holds the output, whether to colour, and whether to print the file name. In the
    // coloured row each separator has its own colour sequence, and both matches of the second line
    // are marked while the tab between them is not.
    const struct {
        HitPrinter::Style style;
        std::string expected;
    } cases[] = {
        {{Output::Lines, false, true}, "d/f.txt:3:a cat\nd/f.txt:12:cat\tcat\n"},
        {{Output::Lines, false, false}, "3:a cat\n12:cat\tcat\n"},
        {{Output::Count, false, true}, "d/f.txt:2\n"},
        {{Output::Count, false, false}, "2\n"},
        {{Output::FilesWithMatches, false, true}, "d/f.txt\n"},
        {{Output::Lines, true, true},
            "\33[35m\33[Kd/f.txt\33[m\33[K\33[36m\33[K:\33[m\33[K\33[32m\33[K3\33[m\33[K\33[36m\33[K:\33[m\33[K"
            "a \33[01;31m\33[Kcat\33[m\33[K\n"
            "\33[35m\33[Kd/f.txt\33[m\33[K\33[36m\33[K:\33[m\33[K\33[32m\33[K12\33[m\33[K\33[36m\33[K:\33[m\33[K"
            "\33[01;31m\33[Kcat\33[m\33[K\t\33[01;31m\33[Kcat\33[m\33[K\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.style.output));
        EXPECT_EQ(printed(c.style), c.expected);
    }
}

// A line is appended to what the output holds already; an empty line and a
// line number past 32 bits print as grep prints them.
TEST(HitPrinter, AppendsLinesToTheOutput)
{
    for (const bool withFileName : {true, false}) {
        const HitPrinter printer({Output::Lines, false, withFileName});
        std::string out = "before\n";
        printer.hit(out, "d/f.txt", {1, 0, "", {}});
        // This number is above 4294967295, the largest that 32 bits hold, so a narrower type would
        // print a different one.
        printer.hit(out, "d/f.txt", {12345678901, 0, "x y", {}});
        // With an empty name the colon is still printed, giving ":7:", because the style and not
        // the name decides.
        printer.hit(out, "", {7, 0, std::string(300, 'z'), {}});
        const std::string name = withFileName ? "d/f.txt:" : "";
        EXPECT_EQ(out, "before\n" + name + "1:\n" + name + "12345678901:x y\n" + (withFileName ? ":" : "") + "7:"
                + std::string(300, 'z') + "\n");
    }
}

TEST(HitPrinter, CountsAFileWithoutHitsAndListsItNot)
{
    // Empty totals stand for a file without a hit. The count still prints a line with 0, while the
    // list of matching files leaves the file out.
    std::string count, files;
    HitPrinter({Output::Count, false, true}).end(count, "e.txt", {});
    HitPrinter({Output::FilesWithMatches, false, true}).end(files, "e.txt", {});
    EXPECT_EQ(count, "e.txt:0\n");
    EXPECT_EQ(files, "");
}

// ripgrep's JSON Lines: begin, a match per hit line with its submatches as
// byte ranges of the line, end with the file's numbers.
TEST(HitPrinter, PrintsJsonLinesAsRipgrepDoes)
{
    // The line's text gets its line feed back, though the hit was passed without one. In the raw
    // strings \n and \t are the two-character JSON escapes; the "\n" outside them is the real end
    // of each line.
    const std::string out = printed({Output::Json, false, true});
    const std::string expected =
        R"({"type":"begin","data":{"path":{"text":"d/f.txt"}}})" "\n"
        R"({"type":"match","data":{"path":{"text":"d/f.txt"},"lines":{"text":"a cat\n"},"line_number":3,)"
        R"("absolute_offset":10,"submatches":[{"match":{"text":"cat"},"start":2,"end":5}]}})" "\n"
        R"({"type":"match","data":{"path":{"text":"d/f.txt"},"lines":{"text":"cat\tcat\n"},"line_number":12,)"
        R"("absolute_offset":40,"submatches":[{"match":{"text":"cat"},"start":0,"end":3},)"
        R"({"match":{"text":"cat"},"start":4,"end":7}]}})" "\n"
        R"({"type":"end","data":{"path":{"text":"d/f.txt"},"binary_offset":null,"stats":{"elapsed":)"
        R"({"secs":0,"nanos":0,"human":"0.000000s"},"searches":1,"searches_with_match":1,"bytes_searched":100,)"
        R"("bytes_printed":0,"matched_lines":2,"matches":3}}})" "\n";
    EXPECT_EQ(out, expected);

    std::string summary;
    // After the totals come 4 files searched, 1 with a match, 500 bytes printed and 1.5 seconds.
    // The time is split into 1 second and 500000000 nanoseconds and also written with six
    // decimals.
    HitPrinter({Output::Json, false, true}).summary(summary, {{2, 3, 100}, 4, 1, 500, 1.5});
    EXPECT_EQ(summary,
        R"({"type":"summary","data":{"elapsed_total":{"secs":1,"nanos":500000000,"human":"1.500000s"},)"
        R"("stats":{"elapsed":{"secs":1,"nanos":500000000,"human":"1.500000s"},"searches":4,)"
        R"("searches_with_match":1,"bytes_searched":100,"bytes_printed":500,"matched_lines":2,"matches":3}}})" "\n");
}

} // namespace
} // namespace merivand
