/*
 * Picks one matcher for a search and runs it over single lines, to list its match ranges or to
 * tell whether one exists. The matcher is chosen once, when a HitSpans is built, and serves both
 * questions afterwards. collectMatches drives the repeated finds, and lineMarksOfRun wraps the
 * same object in a callable that hands out copies of the ranges.
 */
#include "scan/HitSpans.h"

#include "scan/FoldedMatcher.h"
#include "scan/FoldedPattern.h"
#include "scan/LiteralMatcher.h"
#include "scan/PatternMatcher.h"
#include "scan/TextRules.h"

#include <algorithm>

namespace merivand {

namespace {

std::unique_ptr<LineMatcher> lineMatcherFor(std::string_view searchString, bool caseSensitive, const SearchRules& asked)
{
    const SearchRules rules = rulesForFolds(asked, searchString);
    // Patterns are taken out before the folding test because searchedPattern folds them by
    // rewriting; only a plain search string reaches the folded matcher.
    if (rules.regex)
        return std::make_unique<PatternMatcher>(searchedPattern(searchString, caseSensitive, rules), caseSensitive,
            rules.wholeWord, rules.encoding.patternEncoding());
    if (foldsCharacters(rules))
        return std::make_unique<FoldedLineMatcher>(
            searchString, foldOptions(rules, caseSensitive), rules.wholeWord);
    return std::make_unique<LiteralMatcher>(searchString,
        LiteralMatcher::Options{.caseSensitive = caseSensitive,
            .wholeCharacters = rules.wholeCharacters,
            .wholeWord = rules.wholeWord,
            .utf8 = rules.encoding.searchesUtf8()});
}

} // namespace

void collectMatches(const LineMatcher& matcher, std::string_view line, std::vector<MatchSpan>& spans)
{
    spans.clear();
    std::size_t from = 0;
    while (from <= line.size()) {
        const std::optional<MatchSpan> match = matcher.find(line, from);
        if (!match)
            break;
        if (match->end > match->begin)
            spans.push_back(*match);
        // An empty match at 4 makes the next search start at 5, since searching from 4 again could
        // find it without end; a match [4, 7) resumes at 7.
        from = match->end > match->begin ? match->end : match->begin + 1;
    }
}

HitSpans::HitSpans(std::string_view searchString, bool caseSensitive, const SearchRules& rules)
    : matcher_(lineMatcherFor(searchString, caseSensitive, rules))
{
}

HitSpans::~HitSpans() = default;

std::span<const MatchSpan> HitSpans::in(std::string_view line)
{
    try {
        collectMatches(*matcher_, line, spans_);
    } catch (const PatternWorkExceeded&) {
        // spans_ holds those found before
    }
    return spans_;
}

bool HitSpans::holdsMatch(std::string_view line) const
{
    try {
        return matcher_->find(line, 0).has_value();
    } catch (const PatternWorkExceeded&) {
        return false;
    }
}

LineMarks lineMarksOfRun(std::string_view searchString, bool caseSensitive, const SearchRules& rules)
{
    // Shared because std::function needs a target it can copy and HitSpans cannot be copied;
    // copies of the callable then use one matcher and one span buffer.
    std::shared_ptr<HitSpans> spans;
    try {
        spans = std::make_shared<HitSpans>(searchString, caseSensitive, rules);
    } catch (const PatternError&) {
        return nullptr;
    }
    const bool wholeLine = rules.wholeLine;
    return [spans, wholeLine](std::string_view line) {
        std::vector<std::pair<std::size_t, std::size_t>> marks;
        for (const MatchSpan& span : spans->in(wholeLine ? line : line.substr(0, std::min(line.size(), kLineMax))))
            marks.emplace_back(span.begin, span.end);
        return marks;
    };
}

} // namespace merivand
