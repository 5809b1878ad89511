#pragma once

#include "scan/CharacterFold.h"

#include <string>
#include <string_view>
#include <vector>

namespace merivand {

// Every byte form in the encoding of one character under `fold`: `typed`
// (the character as CharacterFold::at took it, `key` its key) first, then
// every other character, or half-width letter with its mark, of that key.
// The forms of each key are worked out once for each set of options, for
// every search to share.
std::vector<std::string> characterForms(std::string_view typed, char32_t key, const CharacterFold& fold);

// Every single character of the encoding that a fold can join with
// another: ASCII, the ideographic space, the kana, the full- and
// half-width blocks (in Shift JIS the rows read as code points).
std::vector<std::string> foldableSingleCharacters(bool utf8);

} // namespace merivand
