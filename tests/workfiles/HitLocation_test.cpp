#include "workfiles/HitLocation.h"

#include "platform/CodePage.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace merivand {
namespace {

// A "/" goes between the two parts unless the directory ends in one already, so the root "/" with
// "NAME.TXT" gives "/NAME.TXT" and not "//NAME.TXT". Neither part is shortened, and commas in the
// name stay.
TEST(HitLocation, FullPathInPutsOneSeparator)
{
    // The byte strings below are Shift-JIS. There \x95\x5C is one character whose second byte has
    // the backslash's code, and it must not be taken for a separator at the directory's end.
    setActiveCodePage(CodePage::ShiftJis);
    const struct {
        std::string directory;
        std::string name;
        std::string expected;
    } cases[] = {
        {"/home/docs", "NAME.TXT", "/home/docs/NAME.TXT"},
        {"/", "NAME.TXT", "/NAME.TXT"},
        {"/home/docs/", "a", "/home/docs/a"},
        // A double-byte character at the end of the directory.
        {"/home/\x95\x5C", "a", "/home/\x95\x5C/a"},
        {"/home/\x82\xA0", "a", "/home/\x82\xA0/a"},
        // No second byte lies below 0x40: a lead byte in front of "/" stands
        // alone, and the "/" is the directory's own.
        {"/home/\x81/", "a", "/home/\x81/a"},
        {"/home/\x81\x81/", "a", "/home/\x81\x81/a"},
        {"/home/docs", "a,b.txt", "/home/docs/a,b.txt"},
        // However long: the host takes paths far past 255 bytes.
        {std::string(250, 'd'), "NAME.TXT", std::string(250, 'd') + "/NAME.TXT"},
        {std::string(4000, 'd'), std::string(255, 'n'), std::string(4000, 'd') + "/" + std::string(255, 'n')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(fullPathIn(c.directory, c.name), c.expected);
    }
}

// Nothing is escaped, padded or cut. The long cases lie around 255 bytes: a path of 252 with ",12"
// makes exactly 255, while 253 with ",12" and 254 with ",7" both make 256.
TEST(HitLocation, FormHitLocation)
{
    const struct {
        std::string path;
        // Wider than 16 bits, as the cases go past 32767.
        std::int64_t line;
        std::string expected;
    } cases[] = {
        {"/NAME.TXT", 7, "/NAME.TXT,7"},
        {"/d/a.txt", 1, "/d/a.txt,1"},
        {"/d/a.txt", 10, "/d/a.txt,10"},
        {"/d/a.txt", 32767, "/d/a.txt,32767"},
        {"/d/a.txt", 100000, "/d/a.txt,100000"},
        {"/d/a,b.txt", 12, "/d/a,b.txt,12"},
        {"", 3, ",3"},
        // 255 bytes whole, then longer: whole too.
        {std::string(252, 'p'), 12, std::string(252, 'p') + ",12"},
        {std::string(253, 'p'), 12, std::string(253, 'p') + ",12"},
        {std::string(254, 'p'), 7, std::string(254, 'p') + ",7"},
        {std::string(300, 'p'), 32768, std::string(300, 'p') + ",32768"},
        {std::string(4000, 'p'), 9, std::string(4000, 'p') + ",9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(formHitLocation(c.path, c.line), c.expected);
        // Appended after what a text holds already, the same bytes.
        std::string text = "held\r\n";
        // The appending form has to leave "held\r\n" untouched and add the same bytes that
        // formHitLocation returns.
        appendHitLocation(text, c.path, c.line);
        EXPECT_EQ(text, "held\r\n" + c.expected);
    }
}

// Everything before the last comma is the path and everything after it the line text, which is
// neither trimmed nor checked for digits. With no comma the whole text becomes the line text and
// the path is empty.
TEST(HitLocation, SplitAtTheLastComma)
{
    const struct {
        std::string location;
        std::string path;
        std::string lineText;
        // Counted from 1, so 0 is free to mean that there is no comma: ",5" gives 1, and
        // "/NAME.TXT,7" gives 10, after the nine bytes of the path.
        std::size_t comma;
    } cases[] = {
        {"/NAME.TXT,7", "/NAME.TXT", "7", 10},
        {"/d/a,b.txt,12", "/d/a,b.txt", "12", 11},
        {"/d/a,b,c,3", "/d/a,b,c", "3", 9},
        {",5", "", "5", 1},
        {"/d/a.txt,", "/d/a.txt", "", 9},
        {"/d/a.txt, 7", "/d/a.txt", " 7", 9},
        {std::string(300, 'p') + ",12", std::string(300, 'p'), "12", 301},
        {"no comma", "", "no comma", 0},
        {"", "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        SplitHitLocation split = splitHitLocation(c.location);
        EXPECT_EQ(split.path, c.path);
        EXPECT_EQ(split.lineText, c.lineText);
        EXPECT_EQ(split.commaPosition, c.comma);
    }
}

// Goes the whole way from directory and name to the text and back. "/home/a,b" with "c,d.txt" and
// 32767 becomes "/home/a,b/c,d.txt,32767", and the split must pass over the first two commas.
TEST(HitLocation, SplitGivesBackWhatWasFormed)
{
    const struct {
        std::string directory;
        std::string name;
        std::int64_t line;
    } cases[] = {
        {"/", "NAME.TXT", 7},
        {"/home/a,b", "c,d.txt", 32767},
        {"/home/\x95\x5C", "\x83\x65\x83\x4C\x83\x58\x83\x67.txt", 1},
        {"/" + std::string(300, 'd') + "/a,b", std::string(255, 'n'), 20000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = fullPathIn(c.directory, c.name);
        SplitHitLocation split = splitHitLocation(formHitLocation(path, c.line));
        EXPECT_EQ(split.path, path);
        // The split hands back text and no number, so the comparison is made in text.
        EXPECT_EQ(split.lineText, std::to_string(c.line));
    }
}

// The records of a hit as the run writes them, read back by the one
// reader the list, the copy, the viewer and the editor launch share: the
// line number whole in 64 bits, as the scan counts lines (the viewer and
// the editor take it through the string-to-integer conversion).
TEST(HitLocation, RecordsWrittenReadBackWithTheirWholeLineNumber)
{
    const std::int64_t past32Bits = (std::int64_t{1} << 40) + 3;
    std::string lines = "held\r\n", locations;
    appendHitRecords(lines, locations, "/d/a,b.txt", "the line", past32Bits);
    EXPECT_EQ(lines, "held\r\nthe line\r\n");
    EXPECT_EQ(locations, "/d/a,b.txt," + std::to_string(past32Bits) + "\r\n");

    const SplitHitLocation split = splitHitLocation(formHitLocation("/d/a,b.txt", past32Bits));
    EXPECT_EQ(split.path, "/d/a,b.txt");
    EXPECT_EQ(split.lineNumber, past32Bits);
    std::string path;
    std::int16_t lineNo = 0;
    EXPECT_EQ(takeHitLocation(formHitLocation("/d/x", 65539), path, lineNo), 65539);
    EXPECT_EQ(path, "/d/x");
    EXPECT_EQ(lineNo, 3);
    EXPECT_EQ(lineNumberPast16Bits(past32Bits), past32Bits);
}

// Only decimal digits are the run's own form; any other text is read as the
// string-to-integer conversion reads it, and refused as it refuses it.
TEST(HitLocation, OtherLineTextsAreReadAsBefore)
{
    const struct {
        std::string location;
        std::optional<std::int64_t> written;
        std::optional<std::int64_t> taken; // nothing: EConvertError
    } cases[] = {
        {"/a,12", 12, 12},
        {"/a, 12", std::nullopt, 12},
        {"/a,-5", std::nullopt, -5},
        {"/a,$10", std::nullopt, 16},
        {"/a,", std::nullopt, std::nullopt},
        {"/a,1x", std::nullopt, std::nullopt},
        {"/a,99999999999999999999", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        EXPECT_EQ(splitHitLocation(c.location).lineNumber, c.written);
        std::string path;
        std::int16_t lineNo = 0;
        if (c.taken) {
            EXPECT_EQ(takeHitLocation(c.location, path, lineNo), c.taken);
        } else {
            EXPECT_THROW(takeHitLocation(c.location, path, lineNo), ProgramError);
            EXPECT_EQ(path, "/a");
        }
    }
}

// A number that fits 16 bits gives no value, just as a missing one does. 65539 is 65536 + 3, so 16
// bits would keep a mere 3 of it; here it must come back whole.
TEST(HitLocation, LineNumberPast16BitsIsTakenAsItIs)
{
    const struct {
        std::optional<std::int32_t> parsed;
        std::optional<std::int32_t> expected;
    } cases[] = {
        {std::nullopt, std::nullopt}, // nothing parsed
        {1, std::nullopt},
        {0, std::nullopt},
        {32767, std::nullopt},        // the last line LineNo holds
        {32768, 32768},               // the first past it
        {65539, 65539},
        {2147483647, 2147483647},
        {-32768, std::nullopt},
        {-40000, std::nullopt},       // negative: LineNo's low bits stand
    };
    for (const auto& c : cases) {
        // The optional may be empty, so it is tested before it is read.
        SCOPED_TRACE(c.parsed ? std::to_string(*c.parsed) : "nothing");
        EXPECT_EQ(lineNumberPast16Bits(c.parsed), c.expected);
    }
}

} // namespace
} // namespace merivand
