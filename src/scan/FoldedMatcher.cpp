#include "scan/FoldedMatcher.h"

#include "scan/ByteCount.h"
#include "scan/CharacterForms.h"
#include "scan/LineReader.h"
#include "scan/LiteralMatcher.h"
#include "scan/TextRules.h"
#include "scan/WholeWord.h"

#include <algorithm>
#include <cstring>

namespace merivand {

namespace {

bool isMark(char32_t code)
{
    return code == 0xFF9E || code == 0xFF9F;
}

} // namespace

SearchRules rulesForFolds(const SearchRules& rules, std::string_view searchString)
{
    SearchRules searched = rules;
    if (foldsCharacters(rules) && rules.regex && searchString.find_first_of("\\^$.|?*+()[]{}") == std::string_view::npos)
        searched.regex = false;
    return searched;
}

CharacterFold::Options foldOptions(const SearchRules& rules, bool caseSensitive)
{
    return {.width = rules.foldWidth,
        .kana = rules.foldKana,
        .caseSensitive = caseSensitive,
        .utf8 = rules.encoding.searchesUtf8()};
}

FoldedString::FoldedString(std::string_view searchString, const CharacterFold::Options& options) : fold_(options)
{
    for (std::size_t at = 0; at < searchString.size();) {
        const CharacterFold::Folded one = fold_.at(searchString.substr(at));
        typed_.emplace_back(searchString.substr(at, one.size));
        keys_ += one.key;
        at += one.size;
    }
}

std::size_t FoldedString::matchLength(std::string_view bytes) const
{
    std::size_t at = 0;
    for (char32_t key : keys_) {
        if (at >= bytes.size())
            return Matcher::kNoMatch;
        const CharacterFold::Folded one = fold_.at(bytes.substr(at));
        if (one.key != key)
            return Matcher::kNoMatch;
        at += one.size;
    }
    return keys_.empty() ? Matcher::kNoMatch : at;
}

std::vector<std::string> FoldedString::formsOf(std::size_t i) const
{
    return characterForms(typed_[i], keys_[i], fold_);
}

// A match is a form of each character in turn, so its first bytes are
// those of the forms of the first few characters one after another.
std::vector<std::string> FoldedString::leadingForms(std::size_t bytes) const
{
    std::vector<std::string> done;
    std::vector<std::string> open{""};
    for (std::size_t i = 0; i < keys_.size() && !open.empty(); ++i) {
        std::vector<std::string> longer;
        for (const std::string& form : formsOf(i)) {
            for (const std::string& before : open) {
                std::string run = before + form;
                if (run.size() >= bytes)
                    done.push_back(run.substr(0, bytes));
                else
                    longer.push_back(std::move(run));
            }
        }
        open = std::move(longer);
    }
    done.insert(done.end(), open.begin(), open.end());
    std::sort(done.begin(), done.end());
    done.erase(std::unique(done.begin(), done.end()), done.end());
    return done;
}

FoldedMatcher::FoldedMatcher(std::string_view searchString, const CharacterFold::Options& options,
    NeedleFinder::LineEnds lineEnds, ScanKernel kernel)
    : folded_(searchString, options), unfolded_({.utf8 = options.utf8}),
      reach_(std::max<std::size_t>(folded_.characters(), 1)),
      forms_(folded_.leadingForms(FormFinder::kMostBytes), kernel, lineEnds)
{
}

// The bytes up to end - 1 + reach() are there to read.
const char* FoldedMatcher::find(const char* begin, const char* end, std::size_t& lineEnds) const
{
    return forms_.find(begin, end, end - 1 + reach_, lineEnds);
}

// Whether the candidate at `at` is a voiced mark that the half-width letter
// before it takes: the mark is no character of its own there.
bool FoldedMatcher::takesAMarkAway(const LineReader& reader, std::size_t at) const
{
    const CharacterFold& fold = folded_.fold();
    const std::string_view here(reader.bytes() + at, reader.fill() - at);
    if (!fold.options().width || !isMark(unfolded_.at(here).key))
        return false;
    const std::size_t before = fold.options().utf8 ? 3 : 1;
    if (at < before || reader.base() + at - before < reader.lineStart() || !reader.isBoundary(at - before))
        return false;
    const std::string_view pair(reader.bytes() + at - before, reader.fill() - (at - before));
    return fold.at(pair).size > before;
}

std::size_t FoldedMatcher::matchAt(const LineReader& reader, std::size_t at) const
{
    if (!folded_.fold().options().utf8 && !reader.isBoundary(at))
        return kNoMatch;
    if (takesAMarkAway(reader, at))
        return kNoMatch;
    return folded_.matchLength(std::string_view(reader.bytes() + at, reader.fill() - at));
}

FoldedLineMatcher::FoldedLineMatcher(
    std::string_view searchString, const CharacterFold::Options& options, bool wholeWord)
    : folded_(searchString, options),
      forms_(folded_.leadingForms(FormFinder::kMostBytes), ScanKernel::Fastest, NeedleFinder::LineEnds::Any),
      wholeWord_(wholeWord)
{
}

// The candidates where the first bytes of a form stand, each taken where it
// begins a character as the fold reads them from the line's start.
std::optional<MatchSpan> FoldedLineMatcher::find(std::string_view line, std::size_t from) const
{
    if (folded_.characters() == 0)
        return std::nullopt;
    const CharacterFold& fold = folded_.fold();
    const char* begin = line.data();
    const char* end = begin + line.size();
    std::size_t walked = 0; // a character's start, and the one before it
    std::size_t previous = std::string_view::npos;
    for (std::size_t at = from; at < line.size(); ++at) {
        std::size_t lineEnds = 0;
        const char* found = forms_.find(begin + at, end, end, lineEnds);
        if (found == nullptr)
            break;
        at = static_cast<std::size_t>(found - begin);
        for (; walked < at; walked += fold.length(line.substr(walked)))
            previous = walked;
        if (walked != at || !forms_.startsAt(line, at) || takesAMarkAway(line, previous, at))
            continue; // within a character, a 0x1A, a mark taken by the letter before
        const std::size_t size = folded_.matchLength(line.substr(at));
        if (size != Matcher::kNoMatch && (!wholeWord_ || standsAsWord(line, {at, at + size})))
            return MatchSpan{at, at + size};
    }
    return std::nullopt;
}

// Whether the character at `at` is a voiced mark that the half-width letter
// at `previous` takes in.
bool FoldedLineMatcher::takesAMarkAway(std::string_view line, std::size_t previous, std::size_t at) const
{
    return previous != std::string_view::npos && folded_.fold().options().width
        && folded_.fold().at(line.substr(previous)).size > at - previous;
}

bool FoldedLineMatcher::standsAsWord(std::string_view line, MatchSpan span) const
{
    return standsAsWholeWord(line, span.begin, span.end, folded_.fold().options().utf8);
}

} // namespace merivand
