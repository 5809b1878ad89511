#pragma once

#include "scan/CharacterFold.h"
#include "scan/FormFinder.h"
#include "scan/LineMatcher.h"
#include "scan/Matcher.h"
#include "scan/NeedleFinder.h"
#include "scan/SearchRules.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace merivand {

// Whether the rules fold characters (FoldWidth, FoldKana): a plain search
// string is then compared character by character through CharacterFold.
constexpr bool foldsCharacters(const SearchRules& rules)
{
    return rules.foldWidth || rules.foldKana;
}

// The rules `searchString` is searched by: with a fold, a pattern without
// special characters is the plain string it is, and folded as one.  (A
// pattern with them is folded by its rewrite, FoldedPattern.h.)
SearchRules rulesForFolds(const SearchRules& rules, std::string_view searchString);

// The fold a run's rules ask for, on bytes that are UTF-8 or Shift JIS.
CharacterFold::Options foldOptions(const SearchRules& rules, bool caseSensitive);

// The search string as the keys of its characters, and the test at one
// place: whether the bytes there begin with characters of the same keys.
// A match always begins and ends on characters of the encoding.
class FoldedString {
public:
    FoldedString(std::string_view searchString, const CharacterFold::Options& options);

    // The bytes of the match at the start of `bytes`, or Matcher::kNoMatch.
    std::size_t matchLength(std::string_view bytes) const;
    // Every byte form in the encoding of the search string's character i.
    std::vector<std::string> formsOf(std::size_t i) const;
    // The first `bytes` bytes (fewer where the whole string takes fewer)
    // of every form a match can take: what begins a match.
    std::vector<std::string> leadingForms(std::size_t bytes) const;

    const CharacterFold& fold() const { return fold_; }
    std::size_t characters() const { return keys_.size(); }

private:
    CharacterFold fold_;
    std::u32string keys_;
    std::vector<std::string> typed_; // the bytes of each character as typed
};

// The folded search as the scan's matcher.  The candidate step looks for
// the first bytes of every form of the search string together (FormFinder:
// ファ, ふぁ, ﾌｧ, ...); the confirm step compares character by character
// from there.
class FoldedMatcher final : public Matcher {
public:
    // `searchString` in the encoding of the bytes searched.
    FoldedMatcher(std::string_view searchString, const CharacterFold::Options& options, NeedleFinder::LineEnds lineEnds,
        ScanKernel kernel = ScanKernel::Fastest);

    // The fewest bytes a match takes, one a character: the candidates near
    // the file's end are all tried, and the reader holds the line's 255
    // bytes after the candidates of any other block, more than a match reads.
    std::size_t reach() const override { return reach_; }
    const char* find(const char* begin, const char* end, std::size_t& lineEnds) const override;
    std::size_t matchAt(const LineReader& reader, std::size_t at) const override;

private:
    bool takesAMarkAway(const LineReader& reader, std::size_t at) const;

    FoldedString folded_;
    CharacterFold unfolded_; // the characters as they are
    std::size_t reach_;
    FormFinder forms_;
};

// The folded search as a LineMatcher: the spans of a hit line, and the test
// of a line read whole.  With wholeWord a match stands between word
// boundaries (WholeWord.h).
class FoldedLineMatcher final : public LineMatcher {
public:
    FoldedLineMatcher(std::string_view searchString, const CharacterFold::Options& options, bool wholeWord);

    std::optional<MatchSpan> find(std::string_view line, std::size_t from) const override;

private:
    bool standsAsWord(std::string_view line, MatchSpan span) const;
    bool takesAMarkAway(std::string_view line, std::size_t previous, std::size_t at) const;

    FoldedString folded_;
    FormFinder forms_;
    bool wholeWord_;
};

} // namespace merivand
