/*
 * Expands the replacement template for one match, running the pattern again when the text names
 * groups.
 */
#include "replace/MatchReplacement.h"

#include "scan/PatternMatcher.h"

#include <optional>

namespace merivand {

MatchReplacement::MatchReplacement(std::string_view text, std::string_view pattern, bool literal,
    bool caseSensitive, bool wholeWord)
    : template_(text, literal)
{
    if (template_.namesGroups())
        matcher_ = std::make_unique<PatternMatcher>(pattern, caseSensitive, wholeWord, FileEncoding::Utf8);
}

// Defined here, where PatternMatcher is a complete type, as unique_ptr needs.
MatchReplacement::~MatchReplacement() = default;

std::string MatchReplacement::operator()(std::string_view line, const MatchSpan& match) const
{
    // The groups are used only if the search from the match's start finds the very same span;
    // otherwise each expands to nothing, as does a group without a span.
    const bool matched = matcher_ && matcher_->find(line, match.begin) == match;
    return template_.expand([&](const ReplacementTemplate::Group& group) {
        const int* number = std::get_if<int>(&group);
        const std::optional<MatchSpan> span = !matched ? std::nullopt
            : matcher_->group(number ? *number : matcher_->groupNumber(std::get<std::string>(group)));
        return span ? std::string(line.substr(span->begin, span->end - span->begin)) : std::string();
    });
}

} // namespace merivand
