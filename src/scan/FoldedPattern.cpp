#include "scan/FoldedPattern.h"

#include "scan/CharacterForms.h"
#include "scan/FoldedMatcher.h"
#include "scan/PatternMatcher.h"

#include <set>
#include <vector>

namespace merivand {

namespace {

bool isAsciiAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAscii(char c)
{
    return static_cast<unsigned char>(c) < 0x80;
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A form as a literal of the pattern: an ASCII sign escaped.
std::string literalForm(std::string_view form)
{
    if (form.size() == 1 && isAscii(form[0]) && !isAsciiAlnum(form[0]))
        return "\\" + std::string(form);
    return std::string(form);
}

// The rewrite of one pattern, left to right (see foldedPattern).
class PatternFolder {
public:
    PatternFolder(std::string_view pattern, const CharacterFold::Options& options)
        : in_(pattern), fold_(options), plain_({.utf8 = options.utf8}), utf8_(options.utf8)
    {
    }

    std::string run();

private:
    char peek(std::size_t ahead = 0) const { return at_ + ahead < in_.size() ? in_[at_ + ahead] : '\0'; }
    std::string_view characterAt(std::size_t at) const { return in_.substr(at, plain_.length(in_.substr(at))); }
    void copy(std::size_t size);
    void copyThrough(char last);
    void escapeArguments(char kind);
    void escape();
    void skipCodeEscape();
    void quoted();
    void group();
    bool interval() const;
    void klass();
    bool klassBody(std::string& body, std::vector<std::string>& alternatives, bool negated);
    void klassRange(std::string_view low, std::string_view high, std::string& body,
        std::vector<std::string>& alternatives, bool negated);
    void klassForms(std::string_view member, std::string& body, std::vector<std::string>& alternatives,
        bool negated, std::set<std::string>& added);
    void literal(std::string_view typed, std::string_view written);
    std::string guard(std::string_view form) const;
    std::uint32_t codeOf(std::string_view character) const;

    std::string_view in_;
    CharacterFold fold_;
    CharacterFold plain_; // the characters as they stand
    bool utf8_;
    std::size_t at_ = 0;
    std::string out_;
};

std::string PatternFolder::run()
{
    while (at_ < in_.size()) {
        const char c = peek();
        if (c == '\\')
            escape();
        else if (c == '[')
            klass();
        else if (c == '(')
            group();
        else if (c == '{' && interval())
            copyThrough('}');
        else if (std::string_view("^$.|?*+)").find(c) != std::string_view::npos)
            copy(1);
        else {
            const std::string_view typed = in_.substr(at_, fold_.at(in_.substr(at_)).size);
            literal(typed, typed);
            at_ += typed.size();
        }
    }
    return out_;
}

void PatternFolder::copy(std::size_t size)
{
    size = std::min(size, in_.size() - at_);
    out_ += in_.substr(at_, size);
    at_ += size;
}

// Copies up to and with the next `last` (the rest when there is none).
void PatternFolder::copyThrough(char last)
{
    const std::size_t end = in_.find(last, at_ + 1);
    copy(end == std::string_view::npos ? in_.size() - at_ : end + 1 - at_);
}

// After an escape's letter: its argument, as far as it goes.
void PatternFolder::escapeArguments(char kind)
{
    const char next = peek();
    if (next == '{' && std::string_view("xopPug").find(kind) != std::string_view::npos)
        copyThrough('}');
    else if ((next == '<' || next == '\'') && (kind == 'k' || kind == 'g'))
        copyThrough(next == '<' ? '>' : '\'');
    else if (kind == 'x' || kind == 'u')
        for (std::size_t n = 0; n < (kind == 'x' ? 2u : 4u) && isHexDigit(peek()); ++n)
            copy(1);
    else if (kind >= '0' && kind <= '9')
        while (peek() >= '0' && peek() <= '9')
            copy(1);
    else if (kind == 'p' || kind == 'P' || kind == 'c')
        copy(next == '^' ? 2 : 1);
}

// Passes over an escape of a letter or digit with its argument, in a
// class, leaving the output as it was.
void PatternFolder::skipCodeEscape()
{
    const std::size_t kept = out_.size();
    const char kind = peek(1);
    at_ += 2;
    escapeArguments(kind);
    out_.resize(kept);
}

// The characters between \Q and \E, each the literal it is.
void PatternFolder::quoted()
{
    at_ += 2;
    while (at_ < in_.size() && in_.substr(at_, 2) != "\\E") {
        const std::string_view typed = in_.substr(at_, fold_.at(in_.substr(at_)).size);
        literal(typed, literalForm(typed));
        at_ += typed.size();
    }
    at_ = std::min(in_.size(), at_ + 2);
}

// An escape: of a letter or digit (a class, a code, a place, a reference)
// as it is; of anything else, the literal character it stands for.
void PatternFolder::escape()
{
    if (at_ + 1 >= in_.size()) {
        copy(1);
        return;
    }
    const char kind = peek(1);
    if (kind == 'Q') {
        quoted();
        return;
    }
    if (isAsciiAlnum(kind)) {
        copy(2);
        escapeArguments(kind);
        return;
    }
    const std::string_view typed = characterAt(at_ + 1);
    literal(typed, in_.substr(at_, 1 + typed.size()));
    at_ += 1 + typed.size();
}

// A group's opening: its options, name or kind as they are.
void PatternFolder::group()
{
    copy(1);
    if (peek() != '?')
        return;
    copy(1);
    const char kind = peek();
    if (kind == '#' || (kind == 'P' && peek(1) != '<'))
        copyThrough(')');
    else if ((kind == '<' && peek(1) != '=' && peek(1) != '!') || kind == '\'' || kind == 'P')
        copyThrough(kind == '\'' ? '\'' : '>');
    else if (kind == '<')
        copy(2);
    else if (kind == '=' || kind == '!' || kind == '>' || kind == '~')
        copy(1);
    else {
        while (isAsciiAlnum(peek()) || peek() == '-')
            copy(1);
        if (peek() == ':')
            copy(1);
    }
}

// Whether a count ({2}, {2,}, {,3}, {2,3}) begins here.
bool PatternFolder::interval() const
{
    std::size_t i = at_ + 1;
    std::size_t digits = 0;
    bool comma = false;
    for (; i < in_.size() && in_[i] != '}'; ++i) {
        if (in_[i] == ',' && !comma)
            comma = true;
        else if (in_[i] >= '0' && in_[i] <= '9')
            ++digits;
        else
            return false;
    }
    return i < in_.size() && digits > 0;
}

// The lookahead after a half-width letter that takes a voiced or
// semi-voiced mark: it is that letter only where no such mark follows.
std::string PatternFolder::guard(std::string_view form) const
{
    if (!fold_.options().width || form.size() != plain_.length(form))
        return {};
    const char32_t letter = plain_.at(form).key;
    if (letter < 0xFF61 || letter > 0xFF9F)
        return {};
    std::string marks;
    for (char32_t mark : {U'\uFF9E', U'\uFF9F'})
        if (voicedFullWidth(letter, mark))
            marks += utf8_ ? std::string(mark == 0xFF9E ? "\xEF\xBE\x9E" : "\xEF\xBE\x9F")
                           : std::string(1, mark == 0xFF9E ? '\xDE' : '\xDF');
    return marks.empty() ? std::string() : "(?![" + marks + "])";
}

void PatternFolder::literal(std::string_view typed, std::string_view written)
{
    const std::vector<std::string> forms = characterForms(typed, fold_.at(typed).key, fold_);
    if (forms.size() == 1 && guard(typed).empty()) {
        out_ += written;
        return;
    }
    out_ += "(?:";
    for (std::size_t i = 0; i < forms.size(); ++i)
        out_ += (i ? "|" : "") + literalForm(forms[i]) + guard(forms[i]);
    out_ += ")";
}

// The value a range of a class compares: the code point in UTF-8, the
// bytes' value in Shift JIS.
std::uint32_t PatternFolder::codeOf(std::string_view character) const
{
    if (utf8_)
        return plain_.at(character).key;
    std::uint32_t code = 0;
    for (char c : character)
        code = code << 8 | static_cast<unsigned char>(c);
    return code;
}

void PatternFolder::klass()
{
    const std::size_t start = at_;
    ++at_;
    const bool negated = peek() == '^';
    at_ += negated;
    std::string body;
    std::vector<std::string> alternatives;
    if (!klassBody(body, alternatives, negated)) {
        at_ = start; // read as it is: the engine says what it makes of it
        copy(in_.size() - start);
        return;
    }
    const std::string set = "[" + std::string(negated ? "^" : "") + body + "]";
    if (alternatives.empty()) {
        out_ += set;
        return;
    }
    out_ += "(?:" + (body.empty() ? std::string() : set + "|");
    for (std::size_t i = 0; i < alternatives.size(); ++i)
        out_ += (i ? "|" : "") + alternatives[i];
    out_ += ")";
}

// The members of a class up to its "]", each with its forms; false for a
// class the rewrite does not read, or one without its end.
bool PatternFolder::klassBody(std::string& body, std::vector<std::string>& alternatives, bool negated)
{
    std::set<std::string> added;
    for (bool first = true; at_ < in_.size(); first = false) {
        const char c = peek();
        if (c == ']' && !first) {
            ++at_;
            return true;
        }
        if ((c == '[' && peek(1) != ':') || (c == '&' && peek(1) == '&'))
            return false;
        const std::size_t from = at_;
        if (c == '[') { // [:alpha:]
            const std::size_t end = in_.find(":]", at_ + 2);
            if (end == std::string_view::npos)
                return false;
            at_ = end + 2;
            body += in_.substr(from, at_ - from);
            continue;
        }
        if (c == '\\' && isAsciiAlnum(peek(1))) { // \w, \x41: as it is, and a range from it
            skipCodeEscape();
            if (peek() == '-' && at_ + 1 < in_.size() && peek(1) != ']') {
                ++at_;
                if (peek() == '\\' && isAsciiAlnum(peek(1)))
                    skipCodeEscape();
                else
                    at_ += (peek() == '\\') + characterAt(at_ + (peek() == '\\')).size();
            }
            body += in_.substr(from, at_ - from);
            continue;
        }
        const bool escaped = c == '\\';
        const std::string_view low = characterAt(at_ + escaped);
        at_ += escaped + low.size();
        if (peek() == '-' && at_ + 1 < in_.size() && peek(1) != ']') {
            ++at_;
            const bool highEscaped = peek() == '\\';
            const bool highCode = highEscaped && isAsciiAlnum(peek(1));
            const std::string_view high = characterAt(at_ + highEscaped);
            if (highCode)
                skipCodeEscape();
            else
                at_ += highEscaped + high.size();
            body += in_.substr(from, at_ - from);
            if (!highCode) // a range to a code (\x5A) is taken as it stands
                klassRange(low, high, body, alternatives, negated);
            continue;
        }
        const bool guarded = !negated && !guard(low).empty();
        if (!guarded)
            body += in_.substr(from, at_ - from);
        added.insert(std::string(low));
        klassForms(low, body, alternatives, negated, added);
        if (guarded)
            alternatives.push_back(literalForm(low) + guard(low));
    }
    return false;
}

// The forms of the characters a range takes that it does not hold itself.
void PatternFolder::klassRange(std::string_view low, std::string_view high, std::string& body,
    std::vector<std::string>& alternatives, bool negated)
{
    static const std::vector<std::string> utf8Characters = foldableSingleCharacters(true);
    static const std::vector<std::string> shiftJisCharacters = foldableSingleCharacters(false);
    const std::uint32_t from = codeOf(low);
    const std::uint32_t to = codeOf(high);
    std::set<std::string> added;
    const auto inRange = [&](std::string_view form) {
        return form.size() == plain_.length(form) && codeOf(form) >= from && codeOf(form) <= to;
    };
    for (const std::string& member : utf8_ ? utf8Characters : shiftJisCharacters)
        if (inRange(member))
            added.insert(member);
    const std::set<std::string> members = added;
    for (const std::string& member : members)
        klassForms(member, body, alternatives, negated, added);
}

// Adds the forms of `member` not added yet: one character to the class,
// two (or a guarded half-width letter) as an alternative.
void PatternFolder::klassForms(std::string_view member, std::string& body, std::vector<std::string>& alternatives,
    bool negated, std::set<std::string>& added)
{
    for (const std::string& form : characterForms(member, fold_.at(member).key, fold_)) {
        if (!added.insert(form).second)
            continue;
        const bool single = form.size() == plain_.length(form);
        if (single && (negated || guard(form).empty()))
            body += literalForm(form);
        else if (!negated)
            alternatives.push_back(literalForm(form) + guard(form));
    }
}

} // namespace

std::string foldedPattern(std::string_view pattern, const CharacterFold::Options& options)
{
    return PatternFolder(pattern, options).run();
}

std::string searchedPattern(std::string_view pattern, bool caseSensitive, const SearchRules& rules)
{
    if (!foldsCharacters(rules))
        return std::string(pattern);
    const FileEncoding encoding = rules.encoding.patternEncoding();
    PatternMatcher(pattern, caseSensitive, rules.wholeWord, encoding); // throws for an invalid one
    return foldedPattern(pattern, foldOptions(rules, caseSensitive));
}

} // namespace merivand
