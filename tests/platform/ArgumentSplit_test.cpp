#include "platform/ArgumentSplit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace merivand {
namespace {

using Words = std::vector<std::string>;

// Splits a text in which \x01 ... \x02 mark the bytes of an inserted value
// (the markers themselves are not part of the text).
Words split(std::string_view marked)
{
    std::string text;
    std::vector<LiteralRange> literals;
    for (char byte : marked) {
        if (byte == '\x01')
            literals.push_back({text.size(), text.size()});
        else if (byte == '\x02')
            literals.back().end = text.size();
        else
            text.push_back(byte);
    }
    return splitArguments(text, literals);
}

struct Case {
    std::string_view text;
    Words expected;
};

TEST(ArgumentSplit, SplitsTemplatesLikeAShellWithoutExpanding)
{
    const Case cases[] = {
        {"", {}},
        {" \t\n ", {}},
        {"a b  c", {"a", "b", "c"}},
        {" \ta\nb ", {"a", "b"}},
        {"'a b' c", {"a b", "c"}},
        {"\"a b\"c", {"a bc"}},
        {"''", {""}},
        {"\"\" x", {"", "x"}},
        {"a''b", {"ab"}},
        {"a\\ b", {"a b"}},
        {"\\'x", {"'x"}},
        {"'\\'", {"\\"}},              // no escape inside single quotes
        {"\"\\\"\"", {"\""}},          // "\"" is one double quote
        {"\"\\a\\$\"", {"\\a$"}},      // the backslash stays before a byte it does not quote
        {"\"it's\"", {"it's"}},
        {"'say \"hi\"'", {"say \"hi\""}},
        {"\"$HOME `id` ~ *\"", {"$HOME `id` ~ *"}},
        {"$HOME ~ * `id` $(id)", {"$HOME", "~", "*", "`id`", "$(id)"}},
        {"a\\\nb", {"ab"}},            // backslash-newline disappears
        {"\"a\\\nb\"", {"ab"}},
        {"'open to the end", {"open to the end"}},
        {"\"open to the end", {"open to the end"}},
        {"x\\", {"x\\"}},              // nothing left to quote
        {"-mJUMP.MAC C:\\DOC", {"-mJUMP.MAC", "C:DOC"}},
        {"--goto a.txt:7", {"--goto", "a.txt:7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(split(c.text), c.expected);
    }
}

TEST(ArgumentSplit, InsertedBytesStayLiteralInsideTheirWord)
{
    const Case cases[] = {
        {"-S \x01" "a b\x02", {"-S", "a b"}},
        {"\x01\x02", {""}},                                  // an empty value is still a word
        {"a \x01\x02 b", {"a", "", "b"}},
        {"\"\x01\x02\"", {""}},
        {"--goto \x01/p q\x02:\x01" "7\x02", {"--goto", "/p q:7"}},
        {"\"\x01" "a\"b\x02\"", {"a\"b"}},                   // a quote in the value closes nothing
        {"'\x01it's\x02'", {"it's"}},
        {"\x01-rf $(rm) `x` *\x02", {"-rf $(rm) `x` *"}},
        {"\x01" "a\nb\tc\x02", {"a\nb\tc"}},
        {"x\\\x01y\x02", {"x\\y"}},                          // a backslash cannot quote an inserted byte
        {"\x01" "a\\\x02 b", {"a\\", "b"}},                  // nor does a value's backslash quote the template
        {"\x01'\x02 b'", {"'", "b"}},
        {"pre\x01 mid \x02post more", {"pre mid post", "more"}},
        {"\x01 \x02\x01 \x02", {"  "}},                      // two values side by side make one word
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(split(c.text), c.expected);
    }
}

TEST(ArgumentSplit, OverlappingAndOutOfRangeLiteralsAreTolerated)
{
    EXPECT_EQ(splitArguments("a b c", {{0, 3}, {2, 4}}), (Words{"a b c"}));
    EXPECT_EQ(splitArguments("a b", {{1, 99}}), (Words{"a b"}));
    EXPECT_EQ(splitArguments("a b", {{7, 9}}), (Words{"a", "b"}));
    EXPECT_EQ(splitArguments("a b ", {{4, 4}}), (Words{"a", "b", ""})); // an empty value at the end
    EXPECT_EQ(splitArguments("a b", {{3, 3}}), (Words{"a", "b"}));       // joins the word it touches
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Whatever bytes a value holds, it takes the place of a plain stand-in in
// the very same word: it never adds, removes or splits a word.
TEST(ArgumentSplit, InsertedValuesNeverChangeTheWords)
{
    const std::string_view templates[] = {
        "%s", "-x %s", "\"%s\"", "'%s'", "a%sb c", "--goto %s:7", "\"a %s b\" '%s'",
        "\\%s", "%s\\", "%s\\ x", "\\%s x", "\"\\%s\" y", "'\\%s' z", "x'%s'y \"%s\"", "  %s  %s  ", "-S JUMP.MAC -- %s",
    };
    const std::string_view values[] = {
        "", " ", "a b", "'", "\"", "\\", "$(rm -rf x)", "`id`", "\n", "-", "--help",
        "a' b\" c\\ d", "\t\n ", "%EditFile%", "\x82\xa0 \x82\xa2", "${IFS}*?[a]~",
    };
    const std::string standIn = "@";
    for (std::string_view form : templates) {
        for (std::string_view value : values) {
            SCOPED_TRACE(std::string(form) + " <- [" + std::string(value) + "]");
            std::string marked = replaceAll(std::string(form), "%s", "\x01" + std::string(value) + "\x02");
            std::string plain = replaceAll(std::string(form), "%s", "\x01" + standIn + "\x02");
            Words expected;
            for (const std::string& word : split(plain))
                expected.push_back(replaceAll(word, standIn, value));
            EXPECT_EQ(split(marked), expected);
        }
    }
}

} // namespace
} // namespace merivand
