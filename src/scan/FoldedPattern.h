#pragma once

#include "scan/CharacterFold.h"
#include "scan/SearchRules.h"

#include <string>
#include <string_view>

namespace merivand {

// A pattern (in UTF-8 or Shift JIS, as the options say) rewritten so that
// it folds as a plain search string does: each literal character, escaped
// or not, stands for every form of it (ガ becomes (?:ガ|が|ｶﾞ)), and a class
// takes every form of its members and of the characters of its ranges too
// ([ァ-ン] takes ぁ to ん); a form of two characters (ｶﾞ) is an
// alternative beside the class, except in a negated class, which leaves
// out the forms of one character alone.  A half-width letter that takes a
// voiced mark stands as a form only where no such mark follows (the two
// are one character then).  Only groups that take no number are added, so
// groups and back-references keep their numbers.  Escapes of classes and
// codes (\w, \x41, \p{..}), group names, options, counts ({2,3}) and the
// other special characters stay as they are, and so does a class the
// rewrite cannot read (one nested in another, an intersection).  `.` and
// the escapes of classes take a half-width letter and its mark as two
// characters, as they stand.
std::string foldedPattern(std::string_view pattern, const CharacterFold::Options& options);

// The pattern a search compiles: `pattern` folded when the rules fold
// characters (in the encoding the rules search), else as it is.  A pattern
// the engine refuses is refused as typed: throws PatternError with the
// message about the pattern as typed.
std::string searchedPattern(std::string_view pattern, bool caseSensitive, const SearchRules& rules);

} // namespace merivand
