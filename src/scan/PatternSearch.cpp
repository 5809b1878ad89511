/*
 * Turns a typed search string into the pattern really compiled, its matcher and the byte runs used
 * to pick out lines worth matching.
 */
#include "scan/PatternSearch.h"

#include "scan/FoldedMatcher.h"
#include "scan/FoldedPattern.h"
#include "scan/LiteralSet.h"

namespace merivand {

namespace {

FileEncoding encodingOf(const SearchRules& rules)
{
    return rules.encoding.patternEncoding();
}

} // namespace

// Members are initialized in declaration order, so pattern_ must stay declared ahead of the
// members built from it, and prefilter_ ahead of prefilters_.
PatternSearch::PatternSearch(std::string_view typed, bool caseSensitive, const SearchRules& rules)
    : pattern_(searchedPattern(typed, caseSensitive, rules)),
      matcher_(pattern_, caseSensitive, rules.wholeWord, encodingOf(rules)),
      prefilter_(requiredLiteral(pattern_, encodingOf(rules))), foldsPrefilter_(!caseSensitive),
      prefilters_(prefilter_.empty() ? requiredLiteralSet(pattern_, encodingOf(rules)) : std::vector{prefilter_})
{
    if (!foldsCharacters(rules))
        return;
    // Taken from the pattern as typed, not from pattern_, which is already folded.
    foldedLiteral_ = requiredLiteral(typed, encodingOf(rules));
    const CharacterFold plain({.utf8 = rules.encoding.searchesUtf8()});
    // One such mark anywhere drops the whole run.
    for (std::size_t at = 0; at < foldedLiteral_.size();) {
        const char32_t code = plain.at(std::string_view(foldedLiteral_).substr(at)).key;
        if (code == 0x309B || code == 0x309C || code == 0xFF9E || code == 0xFF9F) {
            foldedLiteral_.clear();
            break;
        }
        at += plain.length(std::string_view(foldedLiteral_).substr(at));
    }
}

} // namespace merivand
