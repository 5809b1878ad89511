#include "scan/FoldedMatcher.h"

#include "scan/ByteCount.h"
#include "scan/LineReader.h"
#include "scan/LiteralMatcher.h"
#include "scan/TextRules.h"
#include "scan/WholeWord.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// ASCII, the kana and the full- and half-width blocks (UTF-8), or every
// character (Shift JIS); and each half-width letter with each mark.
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
        if (lead <= 0x9F || lead >= 0xE0)
            for (int second = 0x40; second <= 0xFC; ++second)
                if (second != 0x7F)
                    all.push_back({static_cast<char>(lead), static_cast<char>(second)});
    for (int letter = 0xA6; letter <= 0xDD; ++letter)
        for (int mark : {0xDE, 0xDF})
            if (voicedFullWidth(0xFF61 + (letter - 0xA1), 0xFF61 + (mark - 0xA1)))
                all.push_back({static_cast<char>(letter), static_cast<char>(mark)});
    return all;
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
        if (at == 0)
            first_ = searchString.substr(0, one.size);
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

std::vector<std::string> FoldedString::firstForms() const
{
    std::vector<std::string> forms{first_};
    if (keys_.empty())
        return {};
    for (const std::string& bytes : foldableCharacters(fold_.options().utf8)) {
        const CharacterFold::Folded one = fold_.at(bytes);
        if (one.key == keys_[0] && one.size == bytes.size() && bytes != first_)
            forms.push_back(bytes);
    }
    return forms;
}

FoldedMatcher::FoldedMatcher(
    std::string_view searchString, const CharacterFold::Options& options, NeedleFinder::LineEnds lineEnds)
    : folded_(searchString, options), lineEnds_(lineEnds), reach_(std::max<std::size_t>(folded_.characters(), 1))
{
    for (std::string& bytes : folded_.firstForms()) {
        const std::size_t probeAt = bytes.size() - 1;
        const char byte = bytes[probeAt];
        forms_.push_back({std::move(bytes), probeAt});
        auto probe = std::find_if(probes_.begin(), probes_.end(), [&](const Probe& p) { return p.byte == byte; });
        if (probe == probes_.end())
            probe = probes_.insert(probes_.end(), Probe{.byte = byte, .maxAt = 0, .forms = {}});
        probe->forms.push_back(forms_.size() - 1);
        probe->maxAt = std::max(probe->maxAt, probeAt);
        maxProbeAt_ = std::max(maxProbeAt_, probeAt);
    }
}

// Whether `form` stands at p, compared byte by byte up to the first that
// differs: the reader puts a NUL after the last byte read, which no form of
// more than one byte holds.
bool FoldedMatcher::formAt(const char* p, const Form& form) const
{
    for (std::size_t i = 0; i < form.bytes.size(); ++i)
        if (p[i] != form.bytes[i])
            return false;
    return true;
}

// The probe bytes among the 16 from `at` (fewer before `limit`), as bits.
unsigned FoldedMatcher::probeBits(const char* at, const char* limit) const
{
    unsigned bits = 0;
#if defined(__SSE2__)
    if (limit - at >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        __m128i any = _mm_setzero_si128();
        for (const Probe& probe : probes_)
            any = _mm_or_si128(any, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(probe.byte)));
        return static_cast<unsigned>(_mm_movemask_epi8(any));
    }
#endif
    const std::ptrdiff_t n = std::min<std::ptrdiff_t>(16, limit - at);
    for (std::ptrdiff_t i = 0; i < n; ++i)
        for (const Probe& probe : probes_)
            if (at[i] == probe.byte)
                bits |= 1u << i;
    return bits;
}

// The first place in [begin, end) where a form of the first character
// stands.  The probe bytes are found 16 bytes at a time up to the bytes
// there are to read (end - 1 + reach()), each form checked where its probe
// stands, until no form can begin before the best found; a form whose
// probe would lie past them is checked at each of the last places.
const char* FoldedMatcher::firstForm(const char* begin, const char* end) const
{
    const char* limit = end - 1 + reach();
    const char* best = nullptr;
    for (const char* block = begin; block < limit && !(best && block > best + maxProbeAt_); block += 16) {
        for (unsigned bits = probeBits(block, limit); bits != 0; bits &= bits - 1) {
            const char* q = block + std::countr_zero(bits);
            for (const Form& form : forms_) {
                if (form.bytes[form.probeAt] != *q || q - begin < static_cast<std::ptrdiff_t>(form.probeAt))
                    continue;
                const char* p = q - form.probeAt;
                if (p < end && (!best || p < best) && formAt(p, form))
                    best = p;
            }
        }
    }
    const char* tail = std::max(begin, limit - maxProbeAt_);
    for (const char* p = tail; p < (best ? best : end); ++p)
        for (const Form& form : forms_)
            if (p + form.probeAt >= limit && formAt(p, form))
                return p;
    return best;
}

const char* FoldedMatcher::find(const char* begin, const char* end, std::size_t& lineEnds) const
{
    const char* stop = static_cast<const char*>(std::memchr(begin, kEndOfFile, static_cast<std::size_t>(end - begin)));
    const char* found = firstForm(begin, stop ? stop : end);
    if (found == nullptr)
        found = stop;
    const char* counted = found ? found : end;
    const bool any = lineEnds_ == NeedleFinder::LineEnds::Any;
    lineEnds += countByte(begin, counted, any ? kLineFeed : kCarriageReturn);
    if (any)
        for (const char* p = begin; p < counted; ++p)
            lineEnds += *p == kCarriageReturn && p[1] != kLineFeed;
    return found;
}

// Whether the candidate at `at` is a voiced mark that the half-width letter
// before it takes: the mark is no character of its own there.
bool FoldedMatcher::takesAMarkAway(const LineReader& reader, std::size_t at) const
{
    const CharacterFold& fold = folded_.fold();
    const std::string_view here(reader.bytes() + at, reader.fill() - at);
    if (!fold.options().width || !isMark(CharacterFold({.utf8 = fold.options().utf8}).at(here).key))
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
    : folded_(searchString, options), wholeWord_(wholeWord)
{
}

std::optional<MatchSpan> FoldedLineMatcher::find(std::string_view line, std::size_t from) const
{
    if (folded_.characters() == 0)
        return std::nullopt;
    // Character by character from the line's start, as the fold reads it.
    for (std::size_t at = 0; at < line.size(); at += folded_.fold().at(line.substr(at)).size) {
        if (at < from)
            continue;
        const std::size_t size = folded_.matchLength(line.substr(at));
        if (size != Matcher::kNoMatch && (!wholeWord_ || standsAsWord(line, {at, at + size})))
            return MatchSpan{at, at + size};
    }
    return std::nullopt;
}

bool FoldedLineMatcher::standsAsWord(std::string_view line, MatchSpan span) const
{
    return standsAsWholeWord(line, span.begin, span.end, folded_.fold().options().utf8);
}

} // namespace merivand
