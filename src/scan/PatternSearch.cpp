#include "scan/PatternSearch.h"

#include "scan/LiteralSet.h"

namespace merivand {

namespace {

TextEncoding encodingOf(const SearchRules& rules)
{
    return rules.encoding().patternEncoding();
}

} // namespace

PatternSearch::PatternSearch(std::string_view pattern, bool caseSensitive, const SearchRules& rules)
    : matcher_(pattern, caseSensitive, rules.wholeWord, encodingOf(rules)),
      prefilter_(requiredLiteral(pattern, encodingOf(rules))), foldsPrefilter_(!caseSensitive),
      prefilters_(prefilter_.empty() ? requiredLiteralSet(pattern, encodingOf(rules)) : std::vector{prefilter_})
{
}

} // namespace merivand
