// JSON strings and the text-or-bytes objects of the JSON Lines output.
#include "grep/JsonText.h"

#include <gtest/gtest.h>

namespace merivand {
namespace {

std::string json(std::string_view bytes)
{
    std::string out;
    appendJsonData(out, bytes);
    return out;
}

TEST(JsonText, EscapesQuotesBackslashesAndControlBytesOnly)
{
    const struct {
        std::string_view text;
        std::string expected;
    } cases[] = {
        {"plain", R"({"text":"plain"})"},
        {"say \"hi\"", R"({"text":"say \"hi\""})"},
        {"a\\b", R"({"text":"a\\b"})"},
        {"tab\there\r\n", R"({"text":"tab\there\r\n"})"},
        {std::string_view("\x01\x1f\x7f", 3), "{\"text\":\"\\u0001\\u001f\x7f\"}"},
        {"\b\f", R"({"text":"\b\f"})"},
        {"ファイル/", R"({"text":"ファイル/"})"},
        {"", R"({"text":""})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(json(c.text), c.expected);
    }
}

// As ripgrep does: what is not UTF-8 goes as Base64 (RFC 4648 vectors,
// each with a byte that no UTF-8 holds).
TEST(JsonText, GivesBytesThatAreNotUtf8InBase64)
{
    const struct {
        std::string_view bytes;
        std::string expected;
    } cases[] = {
        {"\xff", R"({"bytes":"/w=="})"},
        {"f\xff", R"({"bytes":"Zv8="})"},
        {"fo\xff", R"({"bytes":"Zm//"})"},
        {"\x83t\x83@\x83" "C\x83\x8b", R"({"bytes":"g3SDQINDg4s="})"}, // ファイル in Shift JIS
        {"\xed\xa0\x80", R"({"bytes":"7aCA"})"},                    // a surrogate
        {"\xc0\xaf", R"({"bytes":"wK8="})"},                        // an overlong "/"
        {"\xe3\x83", R"({"bytes":"44M="})"},                        // a character cut off
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        EXPECT_EQ(json(c.bytes), c.expected);
    }
    EXPECT_TRUE(isWellFormedUtf8("\xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf"));
    EXPECT_FALSE(isWellFormedUtf8("\xf4\x90\x80\x80")); // above U+10FFFF
}

} // namespace
} // namespace merivand
