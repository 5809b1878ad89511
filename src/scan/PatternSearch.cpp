#include "scan/PatternSearch.h"

#include "scan/FoldedPattern.h"
#include "scan/LiteralSet.h"

namespace merivand {

namespace {

TextEncoding encodingOf(const SearchRules& rules)
{
    return rules.encoding().patternEncoding();
}

} // namespace

PatternSearch::PatternSearch(std::string_view typed, bool caseSensitive, const SearchRules& rules)
    : pattern_(searchedPattern(typed, caseSensitive, rules)),
      matcher_(pattern_, caseSensitive, rules.wholeWord, encodingOf(rules)),
      prefilter_(requiredLiteral(pattern_, encodingOf(rules))), foldsPrefilter_(!caseSensitive),
      prefilters_(prefilter_.empty() ? requiredLiteralSet(pattern_, encodingOf(rules)) : std::vector{prefilter_})
{
}

} // namespace merivand
