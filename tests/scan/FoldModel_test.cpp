// The folded search against a model of its own: both texts folded by
// Unicode's data as ICU holds it (NFKC for width, the characters' names
// for hiragana and katakana), then compared, over random Japanese lines in
// every encoding; for patterns too.
#include "FoldScanSupport.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace merivand {
namespace {

// Characters of the same sound or letter in several forms, so that random
// lines meet each other; no lone voiced mark (NFKC joins it to the letter
// before, which the search does not).
const std::vector<std::string> kUnits = {"か", "が", "カ", "ガ", "ｶ", "ｶﾞ", "は", "ぱ", "ば", "ハ", "パ", "バ", "ﾊ", "ﾊﾟ",
    "ﾊﾞ", "ふ", "フ", "ﾌ", "ぁ", "ァ", "ｧ", "う", "ウ", "ヴ", "ｳ", "ｳﾞ", "ゝ", "ゞ", "ヽ", "ヾ", "ー", "ｰ", "A", "a", "Ａ",
    "ａ", "1", "１", " ", "　", "字", "!", "！", "ﾄ", "ト", "と", "ど", "ﾄﾞ"};

std::u32string toCodes(const icu::UnicodeString& text)
{
    std::u32string codes;
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1))
        codes += static_cast<char32_t>(text.char32At(i));
    return codes;
}

// The katakana of the same name as a hiragana ("HIRAGANA LETTER KA" and
// "KATAKANA LETTER KA"), else the character itself.
char32_t katakanaByName(char32_t code)
{
    char name[128];
    UErrorCode error = U_ZERO_ERROR;
    u_charName(static_cast<UChar32>(code), U_UNICODE_CHAR_NAME, name, sizeof name, &error);
    std::string text = name;
    if (U_FAILURE(error) || !text.starts_with("HIRAGANA "))
        return code;
    text.replace(0, 8, "KATAKANA");
    error = U_ZERO_ERROR;
    const UChar32 katakana = u_charFromName(U_UNICODE_CHAR_NAME, text.c_str(), &error);
    return U_SUCCESS(error) ? static_cast<char32_t>(katakana) : code;
}

char32_t katakanaOf(char32_t code)
{
    static std::map<char32_t, char32_t> known;
    const auto [at, added] = known.try_emplace(code, 0);
    if (added)
        at->second = katakanaByName(code);
    return at->second;
}

std::u32string modelFold(const std::string& utf8, bool width, bool kana, bool caseSensitive)
{
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(utf8);
    if (width) {
        UErrorCode error = U_ZERO_ERROR;
        text = icu::Normalizer2::getNFKCInstance(error)->normalize(text, error);
        EXPECT_TRUE(U_SUCCESS(error));
    }
    std::u32string codes = toCodes(text);
    for (char32_t& code : codes) {
        if (kana)
            code = katakanaOf(code);
        if (!caseSensitive && code >= U'a' && code <= U'z')
            code = code - U'a' + U'A';
    }
    return codes;
}

std::string randomText(std::mt19937& random, std::size_t most)
{
    std::uniform_int_distribution<std::size_t> size(1, most);
    std::uniform_int_distribution<std::size_t> unit(0, kUnits.size() - 1);
    std::string text;
    for (std::size_t n = size(random); n > 0; --n)
        text += kUnits[unit(random)];
    return text;
}

class FoldModel : public ::testing::TestWithParam<test::EncodingPair> {};

TEST_P(FoldModel, FindsTheLinesTheModelFinds)
{
    const test::EncodingPair pair = GetParam();
    std::mt19937 random(39);
    std::vector<std::string> lines;
    for (int i = 0; i < 300; ++i)
        lines.push_back(randomText(random, 24));
    int found = 0;
    for (int round = 0; round < 60; ++round) {
        const bool width = round % 3 != 1;
        const bool kana = round % 3 != 0;
        const bool caseSensitive = round % 2 == 0;
        const std::string needle = randomText(random, 3);
        std::vector<std::int64_t> expected;
        const std::u32string folded = modelFold(needle, width, kana, caseSensitive);
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (modelFold(lines[i], width, kana, caseSensitive).find(folded) != std::u32string::npos)
                expected.push_back(static_cast<std::int64_t>(i + 1));
        found += !expected.empty();
        // Blocks of every size cut lines and characters anywhere.
        const std::size_t blockSize = std::size_t{1} << (round % 12);
        EXPECT_EQ(test::foldedHitLines(lines, pair, test::foldRules(pair, width, kana), needle, caseSensitive,
                      SIZE_MAX, blockSize),
            expected)
            << needle << " block " << blockSize << " width " << width << " kana " << kana << " case " << caseSensitive;
    }
    EXPECT_GT(found, 30); // the needles meet the lines
}

// One part of a random pattern: the units any of which it takes, written
// as a class ([かｶ], single characters only) or a group of alternatives
// ((ｶﾞ|は)), or one unit as it is, and whether it may be left out (?).
struct PatternPart {
    std::vector<std::string> units;
    bool asClass = false;
    bool optional = false;
    std::string literal; // one to three units as they are, escaped, for a literal part
};

std::string escaped(const std::string& unit)
{
    return unit.size() == 1 && !std::isalnum(static_cast<unsigned char>(unit[0])) ? "\\" + unit : unit;
}

// Without alternatives, the literals are runs that every match holds.
std::vector<PatternPart> randomPattern(std::mt19937& random, bool alternatives)
{
    std::uniform_int_distribution<std::size_t> unit(0, kUnits.size() - 1);
    std::vector<PatternPart> parts(1 + random() % 3);
    for (PatternPart& part : parts) {
        const std::size_t kind = random() % (alternatives ? 4 : 2);
        part.asClass = kind == 1;
        part.optional = kind == 3 && &part != &parts.front(); // a pattern that matches nothing is not folding
        if (kind == 0) { // a run of units: one alternative
            part.units.emplace_back();
            for (std::size_t n = 1 + random() % 3; n > 0; --n) {
                const std::string& one = kUnits[unit(random)];
                part.units.back() += one;
                part.literal += escaped(one);
            }
            continue;
        }
        for (std::size_t n = 2 + random() % 2; part.units.size() < n;) {
            const std::string& one = kUnits[unit(random)];
            // A class takes characters, and ASCII signs are written escaped.
            if (!part.asClass || icu::UnicodeString::fromUTF8(one).countChar32() == 1)
                part.units.push_back(one);
        }
    }
    return parts;
}

std::string writtenPattern(const std::vector<PatternPart>& parts)
{
    std::string pattern;
    for (const PatternPart& part : parts) {
        std::string text;
        for (const std::string& unit : part.units)
            text += (text.empty() || part.asClass ? "" : "|") + escaped(unit);
        if (!part.literal.empty())
            pattern += part.literal; // a run every match holds
        else
            pattern += (part.asClass ? "[" + text + "]" : "(" + text + ")") + (part.optional ? "?" : "");
    }
    return pattern;
}

// Whether the parts from `part` on match the folded line at `at`, each
// unit folded as the model folds it.
bool partsMatch(const std::vector<std::vector<std::u32string>>& folded, const std::vector<PatternPart>& parts,
    const std::u32string& line, std::size_t part, std::size_t at)
{
    if (part == parts.size())
        return true;
    for (const std::u32string& unit : folded[part])
        if (line.compare(at, unit.size(), unit) == 0 && partsMatch(folded, parts, line, part + 1, at + unit.size()))
            return true;
    return parts[part].optional && partsMatch(folded, parts, line, part + 1, at);
}

// The same over patterns: groups of alternatives, classes and optional
// parts of the units, which the model matches part by part against the
// folded lines.
TEST_P(FoldModel, PatternsFindTheLinesTheModelFinds)
{
    const test::EncodingPair pair = GetParam();
    std::mt19937 random(3939);
    std::vector<std::string> lines;
    for (int i = 0; i < 200; ++i)
        lines.push_back(randomText(random, 20));
    int found = 0;
    for (int round = 0; round < 200; ++round) {
        const bool width = round % 3 != 1;
        const bool kana = round % 3 != 0;
        const bool caseSensitive = round % 2 == 0;
        const std::vector<PatternPart> parts = randomPattern(random, round % 3 != 2);
        std::vector<std::vector<std::u32string>> folded;
        for (const PatternPart& part : parts) {
            folded.emplace_back();
            for (const std::string& unit : part.units)
                folded.back().push_back(modelFold(unit, width, kana, caseSensitive));
        }
        std::vector<std::int64_t> expected;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::u32string line = modelFold(lines[i], width, kana, caseSensitive);
            for (std::size_t at = 0; at < line.size(); ++at)
                if (partsMatch(folded, parts, line, 0, at)) {
                    expected.push_back(static_cast<std::int64_t>(i + 1));
                    break;
                }
        }
        found += !expected.empty();
        SearchRules rules = test::foldRules(pair, width, kana);
        rules.regex = true;
        const std::string pattern = writtenPattern(parts);
        EXPECT_EQ(test::foldedHitLines(lines, pair, rules, pattern, caseSensitive), expected)
            << pattern << " width " << width << " kana " << kana << " case " << caseSensitive;
    }
    EXPECT_GT(found, 100);
}

INSTANTIATE_TEST_SUITE_P(Encodings, FoldModel, ::testing::ValuesIn(test::kEncodingPairs),
    [](const auto& info) { return test::nameOf(info.param); });

} // namespace
} // namespace merivand
