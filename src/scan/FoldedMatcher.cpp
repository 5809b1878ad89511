#include "scan/FoldedMatcher.h"

#include "scan/ByteCount.h"
#include "scan/LineReader.h"
#include "scan/LiteralMatcher.h"
#include "scan/TextRules.h"
#include "scan/WholeWord.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

namespace merivand {

namespace {

void appendUtf8(char32_t code, std::string& out)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Every character that a fold can make one with another, in the encoding:
// ASCII, the kana and the full- and half-width blocks (UTF-8), or the
// characters of the rows read as code points (Shift JIS); and each
// half-width letter with each mark.
std::vector<std::string> foldableCharacters(bool utf8)
{
    std::vector<std::string> all;
    const auto add = [&](std::initializer_list<char32_t> codes) {
        std::string bytes;
        for (char32_t code : codes)
            appendUtf8(code, bytes);
        all.push_back(bytes);
    };
    if (utf8) {
        for (char32_t code = 0x20; code < 0x7F; ++code)
            add({code});
        add({0x3000});
        for (char32_t code = 0x3041; code <= 0x30FF; ++code)
            add({code});
        for (char32_t code = 0xFF01; code <= 0xFF9F; ++code)
            add({code});
        for (char32_t letter = 0xFF66; letter <= 0xFF9D; ++letter)
            for (char32_t mark : {U'\uFF9E', U'\uFF9F'})
                if (voicedFullWidth(letter, mark))
                    add({letter, mark});
        return all;
    }
    for (int byte = 0x20; byte <= 0xDF; ++byte)
        if (byte < 0x7F || byte >= 0xA1)
            all.emplace_back(1, static_cast<char>(byte));
    for (int lead = 0x81; lead <= 0xFC; ++lead)
        if (shiftJisLeadDecoded(static_cast<unsigned char>(lead)))
            for (int second = 0x40; second <= 0xFC; ++second)
                if (second != 0x7F)
                    all.push_back({static_cast<char>(lead), static_cast<char>(second)});
    for (int letter = 0xA6; letter <= 0xDD; ++letter)
        for (int mark : {0xDE, 0xDF})
            if (voicedFullWidth(0xFF61 + (letter - 0xA1), 0xFF61 + (mark - 0xA1)))
                all.push_back({static_cast<char>(letter), static_cast<char>(mark)});
    return all;
}

using FormsByKey = std::unordered_map<char32_t, std::vector<std::string>>;

// The foldable characters by their key under `fold`'s options: made once
// for each set of options and kept, for every search to share.
const FormsByKey& formsByKey(const CharacterFold& fold)
{
    static std::mutex lock;
    static std::map<int, FormsByKey> made;
    const CharacterFold::Options& options = fold.options();
    const int which = options.width | options.kana << 1 | options.caseSensitive << 2 | options.utf8 << 3;
    const std::lock_guard<std::mutex> locked(lock);
    const auto [at, added] = made.try_emplace(which);
    if (added) {
        for (std::string& bytes : foldableCharacters(options.utf8)) {
            const CharacterFold::Folded one = fold.at(bytes);
            if (one.size == bytes.size())
                at->second[one.key].push_back(std::move(bytes));
        }
    }
    return at->second;
}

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
        .utf8 = rules.encoding().searchesUtf8()};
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
    std::vector<std::string> forms{typed_[i]};
    const FormsByKey& all = formsByKey(fold_);
    if (const auto found = all.find(keys_[i]); found != all.end())
        for (const std::string& bytes : found->second)
            if (bytes != typed_[i])
                forms.push_back(bytes);
    return forms;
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
