// Inserted values in the editor's start parameters, made of the bytes that
// a shell or a naive splitter would act on, next to every kind of template
// byte that could act on them: quotes, backslashes, separators.  A value
// never adds, removes or splits a word, and it always lies whole inside one
// word.

#include "platform/ArgumentSplit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace merivand {
namespace {

using namespace std::string_literals;

// The template with the value put in at every "@".
struct Filled {
    std::string text;
    std::vector<LiteralRange> ranges;
};

Filled fill(const std::string& pattern, const std::string& value)
{
    Filled f;
    for (char c : pattern) {
        if (c == '@') {
            f.ranges.push_back({f.text.size(), f.text.size() + value.size()});
            f.text += value;
        } else {
            f.text += c;
        }
    }
    return f;
}

TEST(HostileArguments, AValueNeverChangesTheWordsAroundIt)
{
    const std::vector<std::string> patterns = {
        "@", "-n @", "\"@\"", "'@'", "\\@", "\\@\n", "\n\\@\n", "a\\@b", "\"\\@\"", "\"\\@\\\"\"",
        "'@", "\"@", "@\\", "@ \\", "x@y z", "@@", "@ @", "\\\n@", "\"a\\\n@\"",
    };
    const std::vector<std::string> values = {
        "", " ", "a b", "\"", "'", "\\", "\\\n", "\n", "$(id)", "`id`", "-rf", "--", "a\0b"s, "%EditFile%", ";&|<>*?~",
    };
    for (const std::string& pattern : patterns) {
        const Filled harmless = fill(pattern, "x");
        const std::size_t words = splitArguments(harmless.text, harmless.ranges).size();
        for (const std::string& value : values) {
            SCOPED_TRACE("pattern [" + pattern + "] value [" + value + "]");
            const Filled filled = fill(pattern, value);
            const std::vector<std::string> split = splitArguments(filled.text, filled.ranges);
            EXPECT_EQ(split.size(), words);
            bool inOneWord = false;
            for (const std::string& word : split)
                inOneWord = inOneWord || word.find(value) != std::string::npos;
            EXPECT_TRUE(inOneWord);
        }
    }
}

// A backslash right before an empty value has nothing of the template to
// quote: it stands for itself, and the value's word is kept, also when a
// newline follows (which the backslash would otherwise swallow).
TEST(HostileArguments, BackslashBeforeAnEmptyValue)
{
    struct Case {
        std::string text;
        std::size_t at;
        std::vector<std::string> words;
    };
    const std::vector<Case> cases = {
        {"\\\n", 1, {"\\"}},
        {"\n\\\n", 2, {"\\"}},
        {"\\x", 1, {"\\x"}},
        {"\"\\\"\"", 2, {"\\"}}, // the backslash stays; the quote after the value closes
        {"\\", 1, {"\\"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(splitArguments(c.text, {{c.at, c.at}}), c.words);
    }
}

} // namespace
} // namespace merivand
