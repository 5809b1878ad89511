#pragma once

#include <cstddef>
#include <string_view>

namespace merivand {

// How a folded search compares characters: the key of one character of the
// bytes searched (UTF-8 or Shift JIS), equal for characters that count as
// one.
//
// - width: a full-width ASCII letter, digit or sign (U+FF01 to U+FF5E) is
//   its ASCII form, the ideographic space the space, and a half-width
//   katakana (U+FF61 to U+FF9F) its full-width form; a half-width letter
//   followed by the half-width voiced or semi-voiced mark is the one
//   full-width letter that mark makes of it (ｶﾞ is ガ, ﾊﾟ is パ), the two
//   taken together.
// - kana: a hiragana (ぁ to ゖ, ゝ, ゞ) is the katakana of the same sound
//   (ァ to ヶ, ヽ, ヾ).
// - without caseSensitive, an ASCII letter is its capital, after the width
//   fold (so ａ is A only with width).
//
// A voiced mark always counts: か is never が.  A byte that begins no
// character of the encoding is a key of its own.
class CharacterFold {
public:
    struct Options {
        bool width = false;
        bool kana = false;
        bool caseSensitive = true;
        bool utf8 = false; // the bytes searched are UTF-8, else Shift JIS
    };

    struct Folded {
        char32_t key = 0;
        std::size_t size = 0; // bytes taken, at least 1
    };

    explicit CharacterFold(const Options& options);

    // The character (with a voiced mark taken in) that begins `bytes`,
    // which is not empty.
    Folded at(std::string_view bytes) const;
    // The bytes of the one character of the encoding that begins `bytes`
    // (not empty), a voiced mark after it not taken in.
    std::size_t length(std::string_view bytes) const;

    const Options& options() const { return options_; }

private:
    char32_t fold(char32_t code) const;
    Folded decode(std::string_view bytes) const;

    Options options_;
};

// Whether the double-byte characters of Shift JIS with this lead byte are
// read as Unicode code points: the signs, the full-width letters and digits,
// the kana and the rows of the vendors' extensions (0x81 to 0x87, 0xED,
// 0xEE, 0xFA to 0xFC).  Every other one (the kanji of the standard rows, the
// user's own characters) is its own key, its bytes: no fold joins it with
// another character, and no other character has its code point.
constexpr bool shiftJisLeadDecoded(unsigned char lead)
{
    return (lead >= 0x81 && lead <= 0x87) || lead == 0xED || lead == 0xEE || (lead >= 0xFA && lead <= 0xFC);
}

// A half-width katakana or sign (U+FF61 to U+FF9F) as its full-width form.
char32_t fullWidthKana(char32_t halfWidth);

// The full-width letter a half-width letter makes with the half-width voiced
// mark (U+FF9E) or semi-voiced mark (U+FF9F), or 0 where it makes none.
char32_t voicedFullWidth(char32_t halfWidth, char32_t mark);

} // namespace merivand
