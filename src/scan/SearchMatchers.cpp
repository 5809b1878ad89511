/*
 * Picks the matcher for one search string and the literal bytes that can find candidate lines
 * before it runs.
 */
#include "scan/SearchMatchers.h"

#include "scan/BlockCarry.h"
#include "scan/LiteralMatcher.h"
#include "scan/PatternMatcher.h"
#include "scan/WholeWord.h"

namespace merivand {

SearchMatchers::SearchMatchers(std::string_view searchString, bool caseSensitive, const ScanRules& rules)
    : foldsPrefilter_(!caseSensitive)
{
    const TextEncoding encoding = rules.utf8 ? TextEncoding::Utf8 : TextEncoding::ShiftJis;
    if (rules.regex) {
        // The pattern takes the whole-word rule itself, so wholeWord_ stays null and matcher()
        // gives base_.
        base_ = std::make_unique<PatternMatcher>(searchString, caseSensitive, rules.wholeWord, encoding);
        prefilter_ = requiredLiteral(searchString, encoding);
        return;
    }
    base_ = std::make_unique<LiteralMatcher>(searchString, caseSensitive, rules.wholeCharacters, rules.utf8);
    if (rules.wholeWord)
        wholeWord_ = std::make_unique<WholeWordMatcher>(*base_, rules.utf8);
    // A string that cannot lie within one line leaves the prefilter empty.
    if (canOccurInALine(searchString, rules.anyLineEnd))
        prefilter_ = searchString;
}

} // namespace merivand
