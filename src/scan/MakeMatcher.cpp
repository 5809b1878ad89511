/*
 * Turns a search string and the rules into a chain of matchers, built from the inside out: the
 * byte finder first, then the checks that the rules ask for, each owning the one it wraps.
 */
#include "scan/MakeMatcher.h"

#include "scan/CharacterBoundary.h"
#include "scan/NeedleFinder.h"
#include "scan/TextRules.h"
#include "scan/WholeWord.h"

namespace merivand {

namespace {

bool canOccurInALine(std::string_view searchString, bool lineFeedEndsLines)
{
    return !searchString.empty() && searchString.size() <= kLineMax
        && searchString.find(kCarriageReturn) == std::string_view::npos
        && searchString.find(kEndOfFile) == std::string_view::npos
        && (!lineFeedEndsLines || searchString.find(kLineFeed) == std::string_view::npos);
}

} // namespace

std::unique_ptr<Matcher> makeMatcher(
    std::string_view searchString, bool caseSensitive, const SearchRules& rules, ScanKernel kernel)
{
    // LineScanner::scan takes the null as nothing to find and returns true without reading the
    // file.
    if (!canOccurInALine(searchString, rules.anyLineEnd))
        return nullptr;
    std::unique_ptr<Matcher> matcher = std::make_unique<NeedleFinder>(searchString, caseSensitive, kernel,
        rules.anyLineEnd ? NeedleFinder::LineEnds::Any : NeedleFinder::LineEnds::CarriageReturn);
    if (rules.wholeCharacters)
        matcher = std::make_unique<CharacterBoundary>(std::move(matcher), searchString, caseSensitive);
    // Wrapped last, so the word test is outermost and has the character test, if present, inside
    // it.
    if (rules.wholeWord)
        matcher = std::make_unique<WordBoundary>(std::move(matcher));
    return matcher;
}

} // namespace merivand
