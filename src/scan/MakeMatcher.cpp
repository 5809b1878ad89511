/*
 * Turns a search string and a run's rules into one matcher: a string no line can hold gives null,
 * any other gets a folded or literal base matcher, around which the tests the rules ask for are
 * then wrapped, each taking ownership of what it wraps.
 */
#include "scan/MakeMatcher.h"

#include "scan/CharacterBoundary.h"
#include "scan/FoldedMatcher.h"
#include "scan/NeedleFinder.h"
#include "scan/TextRules.h"
#include "scan/WholeWord.h"

namespace merivand {

namespace {

bool canOccurInALine(std::string_view searchString, bool lineFeedEndsLines)
{
    // 255 bytes pass and 256 do not. An LF is refused just where it ends lines; elsewhere it is an
    // ordinary byte of a line.
    return !searchString.empty() && searchString.size() <= kLineMax
        && searchString.find(kCarriageReturn) == std::string_view::npos
        && searchString.find(kEndOfFile) == std::string_view::npos
        && (!lineFeedEndsLines || searchString.find(kLineFeed) == std::string_view::npos);
}

} // namespace

std::unique_ptr<Matcher> makeMatcher(
    std::string_view searchString, bool caseSensitive, const SearchRules& rules, ScanKernel kernel)
{
    if (!canOccurInALine(searchString, rules.anyLineEnd))
        return nullptr;
    const NeedleFinder::LineEnds lineEnds =
        rules.anyLineEnd ? NeedleFinder::LineEnds::Any : NeedleFinder::LineEnds::CarriageReturn;
    std::unique_ptr<Matcher> matcher;
    if (foldsCharacters(rules))
        matcher = std::make_unique<FoldedMatcher>(searchString, foldOptions(rules, caseSensitive), lineEnds);
    else
        matcher = std::make_unique<NeedleFinder>(searchString, caseSensitive, kernel, lineEnds);
    // A folded match lies on characters already.
    if (rules.wholeCharacters && !foldsCharacters(rules))
        matcher = std::make_unique<CharacterBoundary>(std::move(matcher), searchString, caseSensitive);
    // Wrapped last, so the word test judges what the matcher built so far lets through.
    if (rules.wholeWord)
        matcher = std::make_unique<WordBoundary>(std::move(matcher));
    return matcher;
}

} // namespace merivand
