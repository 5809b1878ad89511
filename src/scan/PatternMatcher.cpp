#include "scan/PatternMatcher.h"

#include "platform/CharacterBytes.h"
#include "platform/CodePage.h"
#include "scan/PatternErrorText.h"
#include "scan/PatternSteps.h"
#include "scan/WordKind.h"

#include <oniguruma.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace merivand {

namespace {

// Backtracking steps one line may take: a match of an ordinary pattern on
// a line of text takes a few thousand; this many take the engine about
// 0.1 s, after which a pattern that backtracks without end gives up.  The
// engine counts a step where it goes back, and a counted repetition such as
// a{1000} goes forward a thousand characters before it can: the steps a
// line may take are divided by what one try of the pattern may take there
// (countedSteps(), at most a step for each byte of the line but where a
// repeated part matches nothing).
constexpr std::uint64_t kWorkPerLine = 10'000'000;

// The most steps one try may take: a pattern whose counted repetitions
// multiply beyond is refused, as a line could not be matched within
// kWorkPerLine.
constexpr std::uint64_t kMostStepsPerTry = kWorkPerLine / 10;

// The options every pattern is compiled with: ^ and $ at the line's ends
// and `.` matching any character of it, groups numbered, and letter case,
// \w, \d, \s, \b and the POSIX classes ASCII only, whatever an inline
// option such as (?i) turns on.
constexpr OnigOptionType kOptions = ONIG_OPTION_MULTILINE | ONIG_OPTION_CAPTURE_GROUP
    | ONIG_OPTION_IGNORECASE_IS_ASCII | ONIG_OPTION_WORD_IS_ASCII | ONIG_OPTION_DIGIT_IS_ASCII
    | ONIG_OPTION_SPACE_IS_ASCII | ONIG_OPTION_POSIX_IS_ASCII;

// The byte that stands for a byte that makes no character (of a UTF-8
// line, or a Shift JIS lead byte at the end): 0xFF, which the engine reads
// as one character of its own in either encoding, in no class but negated
// ones (`.`, [^a], \W), and which it does not join to the character before
// it when it steps back.  Only the pattern \xFF names it.
constexpr char kNoCharacter = '\xFF';

// What stands for a Shift JIS lead byte and a byte after it that is no
// second byte: a pair of no character of CP932 (0x85 leads none), one
// character the engine reads alike forwards and backwards.
constexpr char kNoPair[] = "\x85\x40";

constexpr bool isShiftJisSecondByte(unsigned char byte)
{
    return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// Bytes after a line's copy that the engine may look at: an EUC-JP line
// may end inside a character, whose length the engine takes from its first
// byte.
constexpr std::size_t kSlack = 8;

OnigEncoding engineEncoding(FileEncoding encoding)
{
    switch (encoding) {
    case FileEncoding::Utf8:
        return ONIG_ENCODING_UTF8;
    case FileEncoding::EucJp:
        return ONIG_ENCODING_EUC_JP;
    case FileEncoding::ShiftJis:
    case FileEncoding::AsIs:
    case FileEncoding::Utf16Le:
    case FileEncoding::Utf16Be:
    case FileEncoding::Iso2022Jp:
        break;
    }
    return ONIG_ENCODING_SJIS;
}

void initializeEngine()
{
    static std::once_flag once;
    std::call_once(once, [] {
        OnigEncoding encodings[] = {ONIG_ENCODING_SJIS, ONIG_ENCODING_UTF8, ONIG_ENCODING_EUC_JP};
        onig_initialize(encodings, sizeof encodings / sizeof encodings[0]);
        onig_set_subexp_call_limit_in_search(kWorkPerLine);
    });
}

// Where the first byte of `text` that is part of no well-formed UTF-8
// sequence lies, or its size; ASCII eight bytes at a time.
std::size_t firstInvalidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        std::uint64_t word;
        if (i + 8 <= text.size() && (std::memcpy(&word, text.data() + i, 8), (word & 0x8080808080808080ull) == 0)) {
            i += 8;
            continue;
        }
        const std::size_t length = wellFormedUtf8Length(text.substr(i));
        if (length == 0)
            return i;
        i += length;
    }
    return i;
}

const OnigUChar* engineBytes(std::string_view text)
{
    return reinterpret_cast<const OnigUChar*>(text.data());
}

struct Compiled {
    OnigRegex regex = nullptr;
    int error = ONIG_NORMAL;
    OnigErrorInfo info{};
};

Compiled compile(std::string_view pattern, OnigOptionType options, FileEncoding encoding)
{
    Compiled result;
    result.error = onig_new(&result.regex, engineBytes(pattern), engineBytes(pattern) + pattern.size(), options,
        engineEncoding(encoding), ONIG_SYNTAX_PERL_NG, &result.info);
    if (result.error != ONIG_NORMAL)
        result.regex = nullptr;
    return result;
}

// The length of the character at the start of `text` in `encoding`.
std::size_t characterLength(std::string_view text, FileEncoding encoding)
{
    const int length = ONIGENC_MBC_ENC_LEN(engineEncoding(encoding), engineBytes(text));
    return std::clamp<std::size_t>(static_cast<std::size_t>(std::max(length, 1)), 1, text.size());
}

// An error that a pattern cut short may raise only for being cut short.
bool isEndOfPatternError(int error)
{
    switch (error) {
    case ONIGERR_END_PATTERN_AT_LEFT_BRACE:
    case ONIGERR_END_PATTERN_AT_LEFT_BRACKET:
    case ONIGERR_PREMATURE_END_OF_CHAR_CLASS:
    case ONIGERR_END_PATTERN_AT_ESCAPE:
    case ONIGERR_END_PATTERN_AT_META:
    case ONIGERR_END_PATTERN_AT_CONTROL:
    case ONIGERR_END_PATTERN_WITH_UNMATCHED_PARENTHESIS:
    case ONIGERR_END_PATTERN_IN_GROUP:
    case ONIGERR_EMPTY_CHAR_CLASS:
    case ONIGERR_INVALID_GROUP_NAME:
    case ONIGERR_EMPTY_GROUP_NAME:
        return true;
    default:
        return false;
    }
}

// The characters of `pattern` up to `at` (a byte of it).
std::size_t charactersUpTo(std::string_view pattern, std::size_t at, FileEncoding encoding)
{
    std::size_t characters = 0;
    for (std::size_t i = 0; i < at; i += characterLength(pattern.substr(i), encoding))
        ++characters;
    return characters;
}

// The name the engine gives with an error (of a group, a property), where
// it lies in `pattern`: the bytes from its start to its end, or nothing.
std::optional<std::pair<std::size_t, std::size_t>> namedPart(std::string_view pattern, const OnigErrorInfo& info)
{
    const auto* begin = engineBytes(pattern);
    if (!info.par || info.par < begin || info.par_end > begin + pattern.size() || info.par_end <= info.par)
        return std::nullopt;
    return std::pair{static_cast<std::size_t>(info.par - begin), static_cast<std::size_t>(info.par_end - begin)};
}

// Where the pattern goes wrong: at the end of the name the error names;
// else the first character whose pattern up to it raises the same error,
// unless the error is one of an unfinished pattern, which lies at its end.
// The number of characters up to that one, or 0.
std::size_t whereItGoesWrong(std::string_view pattern, const Compiled& failed, OnigOptionType options,
    FileEncoding encoding)
{
    if (const auto named = namedPart(pattern, failed.info))
        return charactersUpTo(pattern, named->second, encoding) + 1;
    if (isEndOfPatternError(failed.error))
        return 0;
    std::size_t characters = 0;
    for (std::size_t end = 0; end < pattern.size();) {
        end += characterLength(pattern.substr(end), encoding);
        ++characters;
        Compiled prefix = compile(pattern.substr(0, end), options, encoding);
        if (prefix.regex)
            onig_free(prefix.regex);
        if (prefix.error == failed.error)
            return characters;
    }
    return 0;
}

// `failed` from compiling `pattern` itself, or a pattern built around it.
[[noreturn]] void throwPatternError(std::string_view pattern, const Compiled& failed, OnigOptionType options,
    FileEncoding encoding)
{
    std::string message = programText("正規表現に誤りがあります");
    if (const std::size_t at = whereItGoesWrong(pattern, failed, options, encoding); at > 0)
        message += programText("（") + std::to_string(at) + programText(" 文字目）");
    else
        message += programText("（終わり）");
    // A name the engine gives is shown only where it lies in the pattern typed.
    OnigErrorInfo info = failed.info;
    if (!namedPart(pattern, info))
        info.par = info.par_end = nullptr;
    throw PatternError(message + programText(": ") + patternErrorText(failed.error, info));
}

KindEncoding kindEncoding(FileEncoding encoding)
{
    switch (encoding) {
    case FileEncoding::Utf8:
        return KindEncoding::Utf8;
    case FileEncoding::EucJp:
        return KindEncoding::EucJp;
    case FileEncoding::ShiftJis:
    case FileEncoding::AsIs:
    case FileEncoding::Utf16Le:
    case FileEncoding::Utf16Be:
    case FileEncoding::Iso2022Jp:
        break;
    }
    return KindEncoding::ShiftJis;
}

// The pattern with the rule of WholeWord.h built in: before the match no
// word character, or one of another kind than the match's first; after it
// the same with its last.
std::string wholeWordPattern(std::string_view pattern, FileEncoding encoding)
{
    // (A class holding a negated class matches nothing of the negated one
    // in Shift JIS, hence alternations of classes.)
    std::string word;
    for (const WordKind kind : kWordKinds)
        word += (word.empty() ? "" : "|") + wordKindClass(kind, kindEncoding(encoding));
    std::string start = "(?:(?<!(?:" + word + "))";
    std::string end = "(?:(?!(?:" + word + "))";
    for (const WordKind kind : kWordKinds) {
        const std::string members = wordKindClass(kind, kindEncoding(encoding));
        start += "|(?<=" + members + ")(?!" + members + ")(?=(?:" + word + "))";
        end += "|(?=" + members + ")(?<!" + members + ")(?<=(?:" + word + "))";
    }
    return start + ")(?:" + std::string(pattern) + ")" + end + ")";
}

} // namespace

PatternWorkExceeded::PatternWorkExceeded(std::int64_t lineNumber, std::string_view path)
    : ProgramError(programText("正規表現の照合に手間がかかりすぎるため、検索を中止しました")
          + (lineNumber > 0 ? programText("（") + std::string(path) + (path.empty() ? "" : " ")
                      + std::to_string(lineNumber) + programText(" 行目）")
                            : std::string())),
      lineNumber_(lineNumber)
{
}

struct PatternMatcher::Engine {
    OnigEncoding encoding = nullptr;
    OnigRegex regex = nullptr;
    OnigMatchParam* param = nullptr;
    OnigRegion* region = nullptr;
    std::uint64_t stepsPerTry = 1;
    mutable std::vector<char> line; // a line changed for the engine; EUC-JP: with kSlack zero bytes after it

    // A line as the engine is to read it: the characters it finds in it
    // are those of a plain search and of the whole-character and
    // whole-word rules (CharacterBoundary.h), which the engine does not
    // read alike where bytes make no character.  UTF-8: a byte that is part
    // of no well-formed sequence is one character (the engine would take a
    // lead byte for the start of one, whatever follows it), so kNoCharacter
    // stands for it.  Shift JIS: a lead byte takes the next byte with it,
    // which the engine does forwards but not backwards where that byte is
    // no second byte, so kNoPair stands for such a pair; a lead byte at the
    // end is one character, kNoCharacter.  The line itself when it needs no
    // change.
    std::string_view readable(std::string_view text) const
    {
        if (encoding == ONIG_ENCODING_UTF8)
            return readableUtf8(text);
        if (encoding == ONIG_ENCODING_SJIS)
            return readableShiftJis(text);
        if (!endsInsideACharacter(text))
            return text;
        line.assign(text.size() + kSlack, '\0');
        std::copy(text.begin(), text.end(), line.begin());
        return std::string_view(line.data(), text.size());
    }

    std::string_view readableUtf8(std::string_view text) const
    {
        std::size_t i = firstInvalidUtf8(text);
        if (i == text.size())
            return text;
        line.assign(text.begin(), text.end());
        while (i < text.size()) {
            const std::size_t length = wellFormedUtf8Length(text.substr(i));
            if (length == 0)
                line[i] = kNoCharacter;
            i += std::max<std::size_t>(length, 1);
        }
        return std::string_view(line.data(), line.size());
    }

    std::string_view readableShiftJis(std::string_view text) const
    {
        bool copied = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (!isShiftJisLeadByte(static_cast<unsigned char>(text[i])))
                continue;
            const bool alone = i + 1 == text.size();
            if (alone || !isShiftJisSecondByte(static_cast<unsigned char>(text[i + 1]))) {
                if (!copied)
                    line.assign(text.begin(), text.end());
                copied = true;
                if (alone) {
                    line[i] = kNoCharacter;
                } else {
                    line[i] = kNoPair[0];
                    line[i + 1] = kNoPair[1];
                }
            }
            ++i;
        }
        return copied ? std::string_view(line.data(), line.size()) : text;
    }

    // True when a character the engine may read runs past the end of `line`.
    bool endsInsideACharacter(std::string_view line) const
    {
        const OnigUChar* end = engineBytes(line) + line.size();
        for (const OnigUChar* p = end - std::min(line.size(), kSlack); p < end; ++p)
            if (ONIGENC_MBC_ENC_LEN(encoding, p) > end - p)
                return true;
        return false;
    }

    ~Engine()
    {
        if (region)
            onig_region_free(region, 1);
        if (param)
            onig_free_match_param(param);
        if (regex)
            onig_free(regex);
    }
};

PatternMatcher::PatternMatcher(std::string_view pattern, bool caseSensitive, bool wholeWord, FileEncoding encoding)
    : engine_(std::make_unique<Engine>())
{
    initializeEngine();
    OnigOptionType options = kOptions;
    if (!caseSensitive)
        options |= ONIG_OPTION_IGNORECASE;
    // The pattern as typed is checked on its own, so that an error names the
    // place in what the person typed.
    Compiled typed = compile(pattern, options, encoding);
    if (!typed.regex)
        throwPatternError(pattern, typed, options, encoding);
    const CountedSteps steps = countedSteps(pattern, encoding, kMostStepsPerTry);
    if (steps.where > 0) {
        onig_free(typed.regex);
        throw PatternError(programText("正規表現に誤りがあります（") + std::to_string(steps.where)
            + programText(" 文字目）: 繰り返しの回数が大きすぎます"));
    }
    if (wholeWord) {
        onig_free(typed.regex);
        typed = compile(wholeWordPattern(pattern, encoding), options, encoding);
        if (!typed.regex)
            throwPatternError(pattern, typed, options, encoding);
    }
    engine_->encoding = engineEncoding(encoding);
    engine_->regex = typed.regex;
    engine_->param = onig_new_match_param();
    onig_initialize_match_param(engine_->param);
    engine_->stepsPerTry = steps.steps;
    engine_->region = onig_region_new();
}

PatternMatcher::~PatternMatcher() = default;

std::optional<MatchSpan> PatternMatcher::find(std::string_view line, std::size_t from) const
{
    if (from > line.size())
        return std::nullopt;
    line = engine_->readable(line);
    const std::uint64_t steps = std::clamp<std::uint64_t>(engine_->stepsPerTry, 1, std::max<std::size_t>(line.size(), 1));
    onig_set_retry_limit_in_match_of_match_param(engine_->param, kWorkPerLine / steps);
    onig_set_retry_limit_in_search_of_match_param(engine_->param, kWorkPerLine / steps);
    const OnigUChar* begin = engineBytes(line);
    const OnigUChar* end = begin + line.size();
    const int at = onig_search_with_param(engine_->regex, begin, end, begin + from, end, engine_->region,
        ONIG_OPTION_NONE, engine_->param);
    if (at == ONIG_MISMATCH)
        return std::nullopt;
    if (at < 0)
        throw PatternWorkExceeded();
    return MatchSpan{static_cast<std::size_t>(engine_->region->beg[0]), static_cast<std::size_t>(engine_->region->end[0])};
}

std::optional<MatchSpan> PatternMatcher::group(int number) const
{
    const OnigRegion* region = engine_->region;
    if (number < 0 || number >= region->num_regs || region->beg[number] < 0)
        return std::nullopt;
    return MatchSpan{static_cast<std::size_t>(region->beg[number]), static_cast<std::size_t>(region->end[number])};
}

int PatternMatcher::groupNumber(std::string_view name) const
{
    const int number = onig_name_to_backref_number(engine_->regex, engineBytes(name), engineBytes(name) + name.size(),
        engine_->region);
    return number > 0 ? number : -1;
}

} // namespace merivand
