/*
 * Collects the matches of a pattern in one line by asking the matcher again from where the last
 * match ended; a fixed string is first escaped into a pattern.
 */
#include "grep/HitSpans.h"

namespace merivand {

std::string literalPattern(std::string_view text)
{
    static constexpr std::string_view kSpecial = "\\^$.|?*+()[]{}";
    std::string pattern;
    for (const char c : text) {
        if (kSpecial.find(c) != std::string_view::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

HitSpans::HitSpans(std::string_view pattern, bool fixedString, bool caseSensitive, bool wholeWord)
    : matcher_(fixedString ? literalPattern(pattern) : std::string(pattern), caseSensitive, wholeWord,
          TextEncoding::Utf8)
{
}

std::vector<MatchSpan> HitSpans::find(std::string_view line) const
{
    std::vector<MatchSpan> spans;
    for (std::size_t from = 0; from <= line.size();) {
        const std::optional<MatchSpan> match = matcher_.find(line, from);
        if (!match)
            break;
        spans.push_back(*match);
        // An empty match moves the start one byte on, as a search from its own end could find it
        // forever.
        from = match->end > match->begin ? match->end : match->end + 1;
    }
    return spans;
}

} // namespace merivand
