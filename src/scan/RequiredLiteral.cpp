#include "scan/PatternMatcher.h"

#include "scan/PatternSteps.h"
#include "scan/TextRules.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace merivand {

namespace {

// The pattern read at its top level, outside groups and classes, as runs
// of characters that stand for themselves.  Anything it does not know stops
// the reading: what was read so far still holds.
class LiteralRuns {
public:
    LiteralRuns(std::string_view pattern, FileEncoding encoding) : pattern_(pattern), encoding_(encoding) {}

    std::string longest()
    {
        if (hasAlternationOrOptions())
            return {};
        while (at_ < pattern_.size() && step()) {
        }
        endRun();
        return best_;
    }

private:
    std::string_view next(std::size_t from) const
    {
        return pattern_.substr(from, patternCharacterLength(pattern_.substr(from), encoding_));
    }

    // An alternative anywhere, or a group with options (which may fold
    // letter case), makes every run uncertain.
    bool hasAlternationOrOptions() const
    {
        for (std::size_t i = 0; i < pattern_.size();) {
            const std::string_view c = next(i);
            if (c == "|" || (c == "(" && i + 1 < pattern_.size() && pattern_[i + 1] == '?'))
                return true;
            if (c == "\\")
                i += 1 + (i + 1 < pattern_.size() ? next(i + 1).size() : 0);
            else
                i += c.size();
        }
        return false;
    }

    void endRun()
    {
        if (run_.size() > best_.size())
            best_ = run_;
        run_.clear();
        last_ = 0;
        repeated_ = false;
    }

    void add(std::string_view character)
    {
        if (depth_ == 0) {
            run_ += character;
            last_ = character.size();
        } else {
            last_ = 0;
        }
    }

    // A repetition that may take the character before it zero times.
    void dropLast()
    {
        run_.resize(run_.size() - last_);
        endRun();
    }

    // A repetition that takes the character before it at least once: the
    // run holds it, but ends there, and a repetition of the repetition
    // (ab+*c, a{1}{0}) may still take it zero times.
    void keepRepeated()
    {
        if (last_ == 0)
            endRun();
        else
            repeated_ = true;
    }

    static bool isRepetition(std::string_view c) { return c == "*" || c == "?" || c == "+" || c == "{"; }

    // Reads one character; false where reading stops.
    bool step()
    {
        const std::string_view c = next(at_);
        if (repeated_ && !isRepetition(c))
            endRun();
        at_ += c.size();
        if (c.size() > 1) {
            add(c);
            return true;
        }
        switch (c[0]) {
        case '\\': {
            if (at_ >= pattern_.size())
                return false;
            const std::string_view escaped = next(at_);
            at_ += escaped.size();
            // \. and the like stand for the character; \w, \x41 and their
            // kind do not.
            if (escaped.size() > 1 || std::isalnum(static_cast<unsigned char>(escaped[0])))
                return false;
            add(escaped);
            return true;
        }
        case '(':
            endRun();
            ++depth_;
            return true;
        case ')':
            endRun();
            return depth_-- > 0;
        case '[':
            endRun();
            return skipClass();
        case '.':
        case '^':
        case '$':
            endRun();
            return true;
        case '+':
            keepRepeated();
            return true;
        case '*':
        case '?':
            dropLast();
            return true;
        case '{':
            return repeat();
        default:
            add(c);
            return true;
        }
    }

    // After "{": a repetition {n}, {n,} or {n,m} of what stands before it,
    // which may take it zero times unless n > 0.  False for any other
    // brace, which stands for itself in some places and not in others.
    bool repeat()
    {
        std::size_t i = at_;
        auto digits = [&] {
            const std::size_t from = i;
            while (i < pattern_.size() && std::isdigit(static_cast<unsigned char>(pattern_[i])))
                ++i;
            return pattern_.substr(from, i - from);
        };
        const std::string_view least = digits();
        if (least.empty())
            return false;
        if (i < pattern_.size() && pattern_[i] == ',') {
            ++i;
            digits();
        }
        if (i >= pattern_.size() || pattern_[i] != '}')
            return false;
        at_ = i + 1;
        if (least.find_first_not_of('0') == std::string_view::npos)
            dropLast();
        else
            keepRepeated();
        return true;
    }

    // Moves past a class; false for one it does not know the end of.
    bool skipClass()
    {
        if (at_ < pattern_.size() && pattern_[at_] == '^')
            ++at_;
        if (at_ < pattern_.size() && pattern_[at_] == ']')
            ++at_;
        while (at_ < pattern_.size()) {
            const std::string_view c = next(at_);
            at_ += c.size();
            if (c == "]")
                return true;
            if (c == "[")
                return false;
            if (c == "\\" && at_ < pattern_.size())
                at_ += next(at_).size();
        }
        return false;
    }

    std::string_view pattern_;
    FileEncoding encoding_;
    std::size_t at_ = 0;
    int depth_ = 0;
    std::string run_;
    std::size_t last_ = 0; // bytes of the run's last character, 0 when it may not be dropped
    bool repeated_ = false; // the last character was repeated: the run takes no more
    std::string best_;
};

} // namespace

std::string requiredLiteral(std::string_view pattern, FileEncoding encoding)
{
    std::string literal = LiteralRuns(pattern, encoding).longest();
    constexpr char kLineBytes[] = {kCarriageReturn, kLineFeed, kEndOfFile, '\0'};
    if (literal.find_first_of(kLineBytes) != std::string::npos)
        return {};
    return literal;
}

} // namespace merivand
