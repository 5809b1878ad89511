// The folded search against a model of its own: both texts folded by
// Unicode's data as ICU holds it (NFKC for width, the characters' names
// for hiragana and katakana), then compared, over random Japanese lines in
// every encoding.
#include "FoldScanSupport.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <gtest/gtest.h>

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

INSTANTIATE_TEST_SUITE_P(Encodings, FoldModel, ::testing::ValuesIn(test::kEncodingPairs),
    [](const auto& info) { return test::nameOf(info.param); });

} // namespace
} // namespace merivand
