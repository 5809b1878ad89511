#pragma once

#include <string>
#include <string_view>

namespace merivand {

// The kinds of word character, as Japanese editors make words: a word is a
// run of characters of one kind, so that カーソル in カーソルを動かす is a
// word of its own.
//   Latin: ASCII letters, digits and "_", and the accented Latin letters
//     (U+00C0-U+024F but × and ÷);
//   Greek and Cyrillic letters, each a kind;
//   Kanji: the CJK ideographs (in Shift JIS rows 16-84 and the NEC and IBM
//     extensions), with 々 〆 〇;
//   Hiragana, with ゝ ゞ;
//   Katakana, with ー, ヽ ヾ and the half-width katakana (ｰ too);
//   FullWidth: the full-width letters and digits, and ＿.
// Every other character is none: spaces, punctuation, symbols, and a byte
// that makes no character (a UTF-8 byte outside a well-formed sequence, a
// Shift JIS lead byte with no byte after it, a Shift JIS pair that is no
// character of these).
enum class WordKind { None, Latin, Greek, Cyrillic, Kanji, Hiragana, Katakana, FullWidth };

// The kind of the character at the start of `character` (not empty; the
// bytes after it are not looked at): UTF-8 when `utf8`, else Shift JIS.
WordKind wordKindOf(std::string_view character, bool utf8);

// The characters of one kind as a class of the pattern engine's syntax, its
// code points those of UTF-8, Shift JIS or EUC-JP.
enum class KindEncoding { Utf8, ShiftJis, EucJp };
std::string wordKindClass(WordKind kind, KindEncoding encoding);

constexpr WordKind kWordKinds[] = {WordKind::Latin, WordKind::Greek, WordKind::Cyrillic, WordKind::Kanji,
    WordKind::Hiragana, WordKind::Katakana, WordKind::FullWidth};

} // namespace merivand
