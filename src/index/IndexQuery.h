#pragma once

#include "index/FileRecord.h"
#include "index/Trigrams.h"
#include "scan/SearchRules.h"

#include <array>
#include <string_view>
#include <vector>

namespace merivand {

// How a search reads one indexed file's bytes: as they stand, with the
// search string as typed (the program's code page, or a file of ASCII
// alone, or no detection); as they stand with the string converted into
// the file's encoding (UTF-8 or Shift JIS, the one that is not the
// program's; a file read through its UTF-8 form as a UTF-8 file); as
// binary, which its scan passes over (rules.skipBinary); or otherwise (a
// binary file, or trigrams recorded of other bytes than those searched:
// its own where its UTF-8 form is searched, or the other way round),
// which the index does not rule out.
enum class Reading { AsTyped, AsUtf8, AsShiftJis, Unindexed, Binary };
inline constexpr std::size_t kReadings = 3;

Reading readingOf(const FileRecord& record, const SearchRules& rules);

// The trigrams a file must hold to hold a hit: all of those of one of
// `anyOf`'s entries; `everything` when no such trigrams are known (a
// string under three bytes, a pattern with no required literal, folds of
// characters beyond ASCII letters), and the file must be read.
struct TrigramQuery {
    bool everything = true;
    std::vector<std::vector<Trigram>> anyOf;
};

// The query of each reading but Unindexed for a search of `searchString`
// (a pattern with rules.regex) under `rules`; a reading whose string has no
// form in its encoding reads everything, as its file's scan decides.
std::array<TrigramQuery, kReadings> queriesFor(std::string_view searchString, const SearchRules& rules);

} // namespace merivand
