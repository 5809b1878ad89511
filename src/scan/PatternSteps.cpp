/*
 * Estimates how many characters one try of a pattern steps through, reading the pattern's text
 * without compiling it. A single pass from left to right keeps a stack of open groups: a part is
 * added to the innermost group, a closing parenthesis hands that group's largest alternative to
 * the group around it as one part, and a count multiplies the part just before it. The pass also
 * remembers where a count first took a sequence past the caller's limit.
 */
#include "scan/PatternSteps.h"

#include "platform/CharacterBytes.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace merivand {

// `text` must not be empty, as its first byte is read unchecked. In UTF-8 a byte that starts no
// well-formed sequence counts as one character.
std::size_t patternCharacterLength(std::string_view text, FileEncoding encoding)
{
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 1;
    if (lead >= 0x80) {
        switch (encoding) {
        case FileEncoding::ShiftJis:
        case FileEncoding::AsIs:
        case FileEncoding::Utf16Le:
        case FileEncoding::Utf16Be:
        case FileEncoding::Iso2022Jp:
            length = isShiftJisLeadByte(lead) ? 2 : 1;
            break;
        case FileEncoding::Utf8:
            length = std::max<std::size_t>(wellFormedUtf8Length(text), 1);
            break;
        case FileEncoding::EucJp:
            length = lead == 0x8F ? 3 : (lead == 0x8E || lead >= 0xA1) ? 2 : 1;
            break;
        }
    }
    // A character cut off by the end of the pattern is shortened to what is there, so a position
    // advanced by this length never passes the end.
    return std::min(length, text.size());
}

namespace {

// Far beyond any limit, and small enough that a product of two stays in 64 bits.
constexpr std::uint64_t kCeiling = std::uint64_t{1} << 31;

std::uint64_t times(std::uint64_t a, std::uint64_t b)
{
    return std::min(a * b, kCeiling);
}

// One group of the pattern as it is read: its largest alternative so far,
// the alternative being read and that one's last part.
struct Group {
    std::uint64_t largest = 0;
    std::uint64_t sequence = 0;
    std::uint64_t last = 0;
};

class StepReader {
public:
    StepReader(std::string_view pattern, FileEncoding encoding, std::uint64_t limit)
        : pattern_(pattern), encoding_(encoding), limit_(limit), groups_(1)
    {
    }

    CountedSteps read()
    {
        while (at_ < pattern_.size())
            step();
        while (groups_.size() > 1)
            closeGroup();
        // A long sequence alone steps through no more characters than a
        // line holds: only a repetition makes the pattern refused.
        return {std::max<std::uint64_t>(total(groups_.back()), 1), where_};
    }

private:
    static std::uint64_t total(const Group& group) { return std::max(group.largest, group.sequence); }

    // `last` is kept apart from the sum so that a count after it can replace just that part: in
    // ab{3} the sequence is 2 and `last` 1, giving 2 - 1 + 3 = 4.
    void part(std::uint64_t steps)
    {
        Group& group = groups_.back();
        group.sequence = std::min(group.sequence + steps, kCeiling);
        group.last = steps;
    }

    void closeGroup()
    {
        // The total is taken before the pop, because part() then writes to the enclosing group.
        // For (ab){3} the inner 2 becomes the outer `last`, and the count makes it 6.
        const std::uint64_t steps = total(groups_.back());
        groups_.pop_back();
        part(steps);
    }

    std::string_view next() const { return pattern_.substr(at_, patternCharacterLength(pattern_.substr(at_), encoding_)); }

    void skipPast(char end)
    {
        // Goes by whole characters, so a Shift JIS second byte equal to `end` does not stop it.
        // Without a closing `end` it stops at the end of the pattern.
        while (at_ < pattern_.size() && pattern_[at_] != end)
            at_ += next().size();
        at_ = std::min(at_ + 1, pattern_.size());
    }

    void step()
    {
        const std::string_view c = next();
        at_ += c.size();
        ++characters_;
        if (c.size() > 1) {
            part(1);
            return;
        }
        switch (c[0]) {
        case '\\':
            escape();
            return;
        case '[':
            skipClass();
            part(1);
            return;
        case '(':
            if (pattern_.substr(at_, 2) == "?#")
                skipPast(')');
            else
                groups_.emplace_back();
            return;
        case ')':
            // The outermost group is never closed, so groups_.back() is valid even after a stray
            // parenthesis.
            if (groups_.size() > 1)
                closeGroup();
            return;
        case '|': {
            Group& group = groups_.back();
            // Alternatives compete instead of adding up: ab|c{5} gives the larger of 2 and 5.
            group.largest = total(group);
            group.sequence = group.last = 0;
            return;
        }
        case '{':
            repeat();
            return;
        // These set no least count above one, so the part before them keeps the single pass
        // already counted.
        case '*':
        case '+':
        case '?':
            return;
        default:
            part(1);
        }
    }

    // After "\": \x{..}, \p{..}, \k<..> and their kind are one step with
    // what their brackets hold; \Q..\E a step for each character quoted.
    void escape()
    {
        if (at_ >= pattern_.size())
            return;
        const char letter = pattern_[at_];
        at_ += next().size();
        if (letter == 'Q') {
            const std::size_t end = pattern_.find("\\E", at_);
            const std::size_t quoted = (end == std::string_view::npos ? pattern_.size() : end) - at_;
            part(std::max<std::size_t>(quoted, 1));
            at_ = end == std::string_view::npos ? pattern_.size() : end + 2;
            return;
        }
        if (std::string_view("xopPkgNu").find(letter) != std::string_view::npos && at_ < pattern_.size()) {
            const char open = pattern_[at_];
            if (open == '{')
                skipPast('}');
            else if (open == '<')
                skipPast('>');
            else if (open == '\'')
                ++at_, skipPast('\'');
        }
        part(1);
    }

    // A class, nested classes and POSIX brackets in it included.
    void skipClass()
    {
        int depth = 1;
        if (at_ < pattern_.size() && pattern_[at_] == '^')
            ++at_;
        // A bracket right after [ or [^ is a member and does not close the class, as in []a].
        if (at_ < pattern_.size() && pattern_[at_] == ']')
            ++at_;
        while (at_ < pattern_.size() && depth > 0) {
            const std::string_view c = next();
            at_ += c.size();
            if (c == "\\" && at_ < pattern_.size())
                at_ += next().size();
            else if (c == "[")
                ++depth;
            else if (c == "]")
                --depth;
        }
    }

    // After "{": a repetition {n}, {n,} or {n,m} multiplies the part before
    // it by n; any other brace is a character.
    void repeat()
    {
        std::size_t i = at_;
        std::uint64_t least = 0;
        std::size_t digits = 0;
        // Capped at each digit, so a count of any length cannot overflow.
        for (; i < pattern_.size() && std::isdigit(static_cast<unsigned char>(pattern_[i])); ++i, ++digits)
            least = std::min(least * 10 + static_cast<std::uint64_t>(pattern_[i] - '0'), kCeiling);
        if (digits > 0 && i < pattern_.size() && pattern_[i] == ',')
            for (++i; i < pattern_.size() && std::isdigit(static_cast<unsigned char>(pattern_[i]));)
                ++i;
        // at_ has not moved yet, so what follows the brace is read again as ordinary parts, as in
        // a{2,x}.
        if (digits == 0 || i >= pattern_.size() || pattern_[i] != '}') {
            part(1);
            return;
        }
        characters_ += i + 1 - at_;
        at_ = i + 1;
        Group& group = groups_.back();
        // Only the lower bound counts, and {0} is taken as one. In {2,9} the factor is 2.
        const std::uint64_t repeated = times(group.last, std::max<std::uint64_t>(least, 1));
        group.sequence = std::min(group.sequence - group.last + repeated, kCeiling);
        group.last = repeated;
        // Only the first excess is kept. With a limit of 1,000,000, ((a{999}){999}){999} reaches
        // 999, then 998,001, and passes it at the third count.
        if (where_ == 0 && group.sequence > limit_)
            where_ = characters_;
    }

    std::string_view pattern_;
    FileEncoding encoding_;
    std::uint64_t limit_;
    std::vector<Group> groups_;
    std::size_t at_ = 0;
    std::size_t characters_ = 0;
    std::size_t where_ = 0;
};

} // namespace

CountedSteps countedSteps(std::string_view pattern, FileEncoding encoding, std::uint64_t limit)
{
    return StepReader(pattern, encoding, limit).read();
}

} // namespace merivand
