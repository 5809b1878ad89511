#include "scan/LiteralSet.h"

#include "scan/PatternSteps.h"
#include "scan/TextRules.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace merivand {

namespace {

using Set = std::vector<std::string>;

// While a part is read: how many strings it may stand for, and how long
// they may grow, before it is no longer read as those strings.
constexpr std::size_t kMaxStrings = 16;
constexpr std::size_t kMaxLength = 64;

// What a part of the pattern is known to match.
struct Part {
    std::optional<Set> exact;    // every string it matches, when they are few
    std::optional<Set> required; // one of these is in every match
};

// The pattern is not read for sure: no set at all.
struct Unknown {};

std::size_t shortest(const Set& set)
{
    std::size_t least = kMaxLength + 1;
    for (const std::string& s : set)
        least = std::min(least, s.size());
    return least;
}

// The set that picks fewer lines: longer runs first, then fewer of them.
// An empty string in a set makes it hold nothing.
const std::optional<Set>& better(const std::optional<Set>& a, const std::optional<Set>& b)
{
    if (!a || shortest(*a) == 0)
        return b;
    if (!b || shortest(*b) == 0)
        return a;
    if (shortest(*a) != shortest(*b))
        return shortest(*a) > shortest(*b) ? a : b;
    return a->size() <= b->size() ? a : b;
}

Set unite(const Set& a, const Set& b)
{
    Set all = a;
    all.insert(all.end(), b.begin(), b.end());
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

// Every string of `a` followed by every string of `b`, or none when too many.
std::optional<Set> product(const Set& a, const Set& b)
{
    if (a.size() * b.size() > kMaxStrings)
        return std::nullopt;
    Set all;
    for (const std::string& x : a)
        for (const std::string& y : b) {
            if (x.size() + y.size() > kMaxLength)
                return std::nullopt;
            all.push_back(x + y);
        }
    return unite(all, {});
}

class SetReader {
public:
    SetReader(std::string_view pattern, FileEncoding encoding) : pattern_(pattern), encoding_(encoding) {}

    std::optional<Set> read()
    {
        const Part whole = alternatives();
        if (at_ != pattern_.size())
            throw Unknown{};
        return better(whole.exact, whole.required);
    }

private:
    bool atEnd() const { return at_ >= pattern_.size(); }
    char peek() const { return pattern_[at_]; }
    std::string_view take()
    {
        const std::string_view c = pattern_.substr(at_, patternCharacterLength(pattern_.substr(at_), encoding_));
        at_ += c.size();
        return c;
    }

    // Alternatives up to a ")" or the end: a match holds one of what any
    // alternative holds.
    Part alternatives()
    {
        Part all = sequence();
        while (!atEnd() && peek() == '|') {
            ++at_;
            const Part next = sequence();
            const std::optional<Set>& a = better(all.exact, all.required);
            const std::optional<Set>& b = better(next.exact, next.required);
            Part both;
            if (all.exact && next.exact && unite(*all.exact, *next.exact).size() <= kMaxStrings)
                both.exact = unite(*all.exact, *next.exact);
            if (a && b)
                both.required = unite(*a, *b);
            all = both;
        }
        return all;
    }

    // Parts one after the other: the strings of a run of exact parts go
    // together; any part's set, or any run's, holds for the whole.
    Part sequence()
    {
        std::optional<Set> run = Set{""};
        std::optional<Set> found;
        bool whole = true;
        while (!atEnd() && peek() != '|' && peek() != ')') {
            const Part part = repeated();
            std::optional<Set> joined = run && part.exact ? product(*run, *part.exact) : std::nullopt;
            if (!joined) {
                whole = false;
                found = better(found, run);
                found = better(found, part.required);
                joined = part.exact ? part.exact : Set{""};
            }
            run = joined;
        }
        return {whole ? run : std::nullopt, better(found, run)};
    }

    Part repeated()
    {
        Part part = atom();
        while (!atEnd()) {
            const char c = peek();
            if (c == '?') {
                ++at_;
                part = {part.exact ? std::optional(unite(*part.exact, {""})) : std::nullopt, std::nullopt};
            } else if (c == '*') {
                ++at_;
                part = {};
            } else if (c == '+') {
                ++at_;
                part = {std::nullopt, better(part.exact, part.required)};
            } else if (c == '{') {
                part = counted(part);
            } else {
                break;
            }
        }
        return part;
    }

    // After a part: {n}, {n,} or {n,m}; any other brace is not read.
    Part counted(const Part& part)
    {
        std::size_t i = at_ + 1;
        std::size_t least = 0;
        const std::size_t first = i;
        for (; i < pattern_.size() && std::isdigit(static_cast<unsigned char>(pattern_[i])) && i - first < 6; ++i)
            least = least * 10 + static_cast<std::size_t>(pattern_[i] - '0');
        if (i == first)
            throw Unknown{};
        const bool exactly = i < pattern_.size() && pattern_[i] == '}';
        if (!exactly && i < pattern_.size() && pattern_[i] == ',')
            for (++i; i < pattern_.size() && std::isdigit(static_cast<unsigned char>(pattern_[i]));)
                ++i;
        if (i >= pattern_.size() || pattern_[i] != '}')
            throw Unknown{};
        at_ = i + 1;
        if (least == 0)
            return exactly ? Part{Set{""}, std::nullopt} : Part{};
        if (least == 1 && exactly)
            return part;
        return {std::nullopt, better(part.exact, part.required)};
    }

    Part atom()
    {
        const std::string_view c = take();
        if (c.size() > 1)
            return {Set{std::string(c)}, std::nullopt};
        switch (c[0]) {
        case '(': {
            if (!atEnd() && peek() == '?')
                throw Unknown{};
            const Part inner = alternatives();
            if (atEnd() || peek() != ')')
                throw Unknown{};
            ++at_;
            return inner;
        }
        case '[':
            return characterClass();
        case '\\':
            return escape();
        case '.':
        case '^':
        case '$':
            return {};
        case '*':
        case '+':
        case '?':
        case '{':
        case '}':
        case ')':
        case '|':
            throw Unknown{};
        default:
            return {Set{std::string(c)}, std::nullopt};
        }
    }

    // After "\": a character that stands for itself, or a class or place
    // that holds nothing.
    Part escape()
    {
        if (atEnd())
            throw Unknown{};
        const std::string_view c = take();
        const auto byte = static_cast<unsigned char>(c[0]);
        if (c.size() == 1 && byte < 0x80 && std::ispunct(byte))
            return {Set{std::string(c)}, std::nullopt};
        if (std::string_view("dDwWsShHbBAzZG").find(c[0]) != std::string_view::npos)
            return {};
        if ((c[0] == 'p' || c[0] == 'P') && !atEnd() && peek() == '{') {
            const std::size_t close = pattern_.find('}', at_);
            if (close == std::string_view::npos)
                throw Unknown{};
            at_ = close + 1;
            return {};
        }
        throw Unknown{};
    }

    // After "[": a class of a few plain characters and ASCII ranges is each
    // of them; a negated class, or one with escapes, holds nothing; a class
    // in a class is not read.
    Part characterClass()
    {
        const bool negated = !atEnd() && peek() == '^';
        at_ += negated ? 1 : 0;
        Set members;
        bool plain = !negated;
        for (bool first = true;; first = false) {
            if (atEnd())
                throw Unknown{};
            const std::string_view c = take();
            if (c == "]" && !first)
                break;
            if (c == "[" || (c == "&" && !atEnd() && peek() == '&'))
                throw Unknown{};
            if (c == "\\") {
                if (atEnd())
                    throw Unknown{};
                take();
                plain = false;
            } else if (!atEnd() && peek() == '-' && at_ + 1 < pattern_.size() && pattern_[at_ + 1] != ']') {
                plain = plain && range(c, members);
            } else {
                plain = plain && static_cast<unsigned char>(c[0]) < 0x80;
                members.emplace_back(c);
            }
        }
        if (!plain || members.size() > 4)
            return {};
        return {unite(members, {}), std::nullopt};
    }

    // "a-z" with `from` read: false for a range too large to list.
    bool range(std::string_view from, Set& members)
    {
        ++at_; // the "-"
        const std::string_view to = take();
        if (to == "\\" || to == "[")
            throw Unknown{};
        const int low = static_cast<unsigned char>(from[0]);
        const int high = static_cast<unsigned char>(to[0]);
        if (from.size() > 1 || to.size() > 1 || high >= 0x80 || high < low || high - low >= 4)
            return false;
        for (int b = low; b <= high; ++b)
            members.emplace_back(1, static_cast<char>(b));
        return true;
    }

    std::string_view pattern_;
    FileEncoding encoding_;
    std::size_t at_ = 0;
};

bool holdsLineEnd(const std::string& s)
{
    constexpr char kLineBytes[] = {kCarriageReturn, kLineFeed, kEndOfFile, '\0'};
    return s.find_first_of(kLineBytes) != std::string::npos || s.find('\0') != std::string::npos;
}

} // namespace

std::vector<std::string> requiredLiteralSet(std::string_view pattern, FileEncoding encoding)
{
    std::optional<Set> set;
    try {
        set = SetReader(pattern, encoding).read();
    } catch (const Unknown&) {
        return {};
    }
    if (!set || set->size() > kMaxLiterals || shortest(*set) < 2)
        return {};
    if (std::any_of(set->begin(), set->end(), holdsLineEnd))
        return {};
    // A run that holds another adds no line to those the other finds.
    Set runs;
    for (const std::string& s : *set)
        if (std::none_of(set->begin(), set->end(),
                [&](const std::string& t) { return t != s && s.find(t) != std::string::npos; }))
            runs.push_back(s);
    return runs;
}

} // namespace merivand
