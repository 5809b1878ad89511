/*
 * Checks how the text values of the leave-out rules are read and how their results are worded,
 * without running a search. Sizes and dates go through their parsers, which give no value for text
 * they cannot read; LeaveOut turns such a value into an error that names the key. The last tests
 * cover when a filter is made at all and the line that sums up what was left out.
 */
#include "exclude/ByteSize.h"
#include "exclude/DateBound.h"
#include "exclude/LeaveOut.h"
#include "exclude/LeftOutCount.h"
#include "platform/CodePage.h"
#include "UtcScope.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace merivand {
namespace {

TEST(ByteSize, DigitsWithKMOrGAsRipgrepReadsThem)
{
    struct Case {
        const char* text;
        std::optional<std::uint64_t> bytes;
    };
    // Blanks are allowed around the value but not inside it: " 10K " is 10 * 1024 = 10240, "1 K"
    // is refused. The largest 64-bit number is still read and one more is not. 17179869184G has
    // digits that fit, but 2^34 * 2^30 = 2^64 overflows once the unit is applied.
    const Case cases[] = {
        {"0", 0},
        {"1024", 1024},
        {"1K", 1024},
        {"1k", 1024},
        {" 10K ", 10240},
        {"2M", 2u << 20},
        {"3G", std::uint64_t{3} << 30},
        {"18446744073709551615", UINT64_MAX},
        {"", std::nullopt},
        {"K", std::nullopt},
        {"1.5K", std::nullopt},
        {"1KB", std::nullopt},
        {"1T", std::nullopt},
        {"-1", std::nullopt},
        {"1 K", std::nullopt},
        {"18446744073709551616", std::nullopt},
        {"17179869184G", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseByteSize(c.text), c.bytes);
    }
}

TEST(DateBound, ADayOrAMomentOfLocalTime)
{
    // Dates are read as local time, so the zone is fixed before the first parse; otherwise the
    // expected moments would hold only on a machine set to UTC.
    const test::UtcScope utc;
    struct Case {
        const char* text;
        std::optional<std::time_t> moment;
    };
    constexpr std::time_t kNewYear2027 = 1798761600;
    // A day that does not exist is refused, not rolled over to the next month. 2028-02-29 exists:
    // the 365 days of 2027, 31 of January and 28 of February lie before it.
    const Case cases[] = {
        {"2027-01-01", kNewYear2027},
        {" 2027-01-01 ", kNewYear2027},
        {"2027-01-01 00:00", kNewYear2027},
        {"2027-01-01 13:14", kNewYear2027 + 13 * 3600 + 14 * 60},
        {"2027-01-01T13:14:15", kNewYear2027 + 13 * 3600 + 14 * 60 + 15},
        {"2028-02-29", kNewYear2027 + (365 + 31 + 28) * 86400},
        {"2027-02-29", std::nullopt},
        {"2027-02-30", std::nullopt},
        {"2027-13-01", std::nullopt},
        {"2027-01-01 24:00", std::nullopt},
        {"2027-01-01 12:60", std::nullopt},
        {"2027-1-1", std::nullopt},
        {"2027/01/01", std::nullopt},
        {"2027-01-01 13", std::nullopt},
        {"2027-01-01 13:14:15:16", std::nullopt},
        {"yesterday", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseDateBound(c.text), c.moment);
    }
}

TEST(LeaveOut, AValueThatIsNoSizeOrDateIsRefusedNamingTheKey)
{
    struct Case {
        LeaveOutRules rules;
        const char* named;
    };
    const Case cases[] = {
        {{.maxFileSize = "10KB"}, "[Search] MaxFileSize の値 10KB は読めません"},
        {{.modifiedAfter = "2027-02-30"}, "[Search] ModifiedAfter の値 2027-02-30 は読めません"},
        {{.modifiedBefore = "today"}, "[Search] ModifiedBefore の値 today は読めません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        try {
            LeaveOut leaveOut(c.rules);
            // Reached only when the constructor accepts the value; without it a missing refusal
            // would pass unnoticed.
            ADD_FAILURE() << "not refused";
        } catch (const LeaveOutError& error) {
            EXPECT_EQ(error.message(), programText(c.named));
        }
    }
}

TEST(LeaveOut, NoRulesNoFilter)
{
    // A null filter stands for no rules at all. The hidden key alone already needs one, though it
    // adds files to the search.
    EXPECT_EQ(LeaveOut::forRules(LeaveOutRules{}), nullptr);
    EXPECT_NE(LeaveOut::forRules(LeaveOutRules{.hidden = true}), nullptr);
    EXPECT_NE(LeaveOut::forRules(LeaveOutRules{.exclude = "*.o"}), nullptr);
}

TEST(LeftOutCount, OneLineSaysHowManyAndWhy)
{
    struct Case {
        LeftOutCount count;
        const char* line;
    };
    // The number for each kind is the sum of its reasons, here 1 + 3 + 4 + 5 = 13 files. Reasons
    // and kinds with a count of zero are not mentioned, and files come before folders.
    const Case cases[] = {
        {{.files = {.name = 2}}, "除外したため検索しなかったもの: ファイル 2 個 (除外 2)"},
        {{.files = {.name = 1, .ignoreFile = 3, .size = 4, .date = 5}},
         "除外したため検索しなかったもの: ファイル 13 個 (除外 1、無視ファイル 3、サイズ 4、更新日時 5)"},
        {{.folders = {.ignoreFile = 7}}, "除外したため検索しなかったもの: フォルダー 7 個 (無視ファイル 7)"},
        {{.files = {.size = 1}, .folders = {.name = 2, .ignoreFile = 1}},
         "除外したため検索しなかったもの: ファイル 1 個 (サイズ 1)、フォルダー 3 個 (除外 2、無視ファイル 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(leftOutText(c.count), programText(c.line));
    }
}

} // namespace
} // namespace merivand
