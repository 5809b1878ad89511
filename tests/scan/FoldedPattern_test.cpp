#include "scan/FoldedPattern.h"

#include "scan/EncodingConverter.h"
#include "scan/PatternMatcher.h"

#include <gtest/gtest.h>

#include <string>

namespace merivand {
namespace {

struct Case {
    const char* pattern;
    const char* text;
    bool width;
    bool kana;
    bool found;
};

// The rewrite keeps what is not a literal as it is (codes, counts, group
// names, back-references, POSIX classes) and folds the literals and the
// members of classes, in UTF-8 and in Shift JIS alike.
TEST(FoldedPattern, FoldsLiteralsAndClassesAndKeepsTheRest)
{
    const Case cases[] = {
        {"[\\x41-\\x43]", "B", true, false, true},
        {"[\\x41-\\x43]", "－", true, false, false}, // no range made up of a folded "-"
        {"[A-\\x43]", "B", true, false, true},
        {"[A-\\x43]", "Ｂ", true, false, false}, // a range to a code stands as it is
        {"\\Q.(\\E", "．（", true, false, true},
        {"\\Q.(\\E", "ab", true, false, false},
        {"(?<名前>ア)\\k<名前>", "ああ", false, true, true},
        {"(?<名前>ア)\\k<名前>", "あア", false, true, false}, // a reference is the text taken
        {"(ａ)(b)\\2", "abb", true, false, true},
        {"a{2}", "aａ", true, false, true},
        {"[^ア]", "あ", false, true, false},
        {"[^ア]", "イ", false, true, true},
        {"[[:digit:]]", "1", true, false, true},
        {"ｶ", "ｶﾞ", true, false, false}, // ｶﾞ is ガ
        {"ｶ", "か", true, true, true},
        {"[ｶ]", "ｶﾞ", true, false, false},
        {"[ｶ]", "カ", true, false, true},
        {"[ガ]", "ｶﾞ", true, false, true},
        {"ガ", "ｶﾞ", true, false, true},
        {"ガ", "ｶﾞ", false, true, false}, // width alone joins them
        {"\\.", "．", true, false, true},
        {"\\.", "a", true, false, false},
        {"[a-c]", "ｂ", true, false, true},
        {"[a-c]", "ｄ", true, false, false},
        {"[ぁ-ん]", "カ", false, true, true},
        {"[\\]]", "］", true, false, true},
        {"ソ", "そ", false, true, true}, // 0x83 0x5C in Shift JIS: one character
        {"[ソ]", "そ", false, true, true},
        {"x|ｙ", "Y", true, false, false}, // letter case as searched
    };
    for (const bool utf8 : {true, false}) {
        EncodingConverter toEncoding(FileEncoding::Utf8, utf8 ? FileEncoding::Utf8 : FileEncoding::ShiftJis);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.pattern) + " " + c.text + (utf8 ? " UTF-8" : " Shift JIS"));
            const std::string pattern = toEncoding.convertExactly(c.pattern).value();
            const std::string text = toEncoding.convertExactly(c.text).value();
            const std::string folded =
                foldedPattern(pattern, {.width = c.width, .kana = c.kana, .caseSensitive = true, .utf8 = utf8});
            try {
                const PatternMatcher matcher(folded, true, false, utf8 ? FileEncoding::Utf8 : FileEncoding::ShiftJis);
                EXPECT_EQ(matcher.find(text, 0).has_value(), c.found) << folded;
            } catch (const PatternError&) {
                ADD_FAILURE() << "refused: " << folded;
            }
        }
    }
}

// An invalid pattern is refused with the message about it as typed.
TEST(FoldedPattern, AnInvalidPatternIsRefusedAsTyped)
{
    SearchRules rules;
    rules.encoding = Encoding::utf8();
    rules.foldWidth = true;
    EXPECT_THROW(searchedPattern("(ア", true, rules), PatternError);
    EXPECT_EQ(searchedPattern("ア", true, SearchRules{.encoding = Encoding::utf8()}), "ア"); // no fold: as it is
}

} // namespace
} // namespace merivand
