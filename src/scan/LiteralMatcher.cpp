#include "scan/LiteralMatcher.h"

#include "platform/CharacterBytes.h"
#include "scan/UpperCase.h"
#include "scan/WholeWord.h"

#include <algorithm>
#include <cstring>

namespace merivand {

LiteralMatcher::LiteralMatcher(std::string_view needle, const Options& options) : needle_(needle), options_(options)
{
}

namespace {

// The places in a line where the search string's first byte stands, in
// turn (either case of an ASCII letter when folding), found by memchr; each
// case's next place is kept until the search passes it, so that a case
// that does not occur is looked for once per line.
class FirstBytes {
public:
    FirstBytes(std::string_view line, char first, bool fold) : line_(line)
    {
        const unsigned char upper = upperByte(static_cast<unsigned char>(first));
        bytes_[0] = first;
        if (fold && upper >= 'A' && upper <= 'Z') {
            bytes_[0] = static_cast<char>(upper);
            bytes_[1] = static_cast<char>(upper + 0x20);
            cases_ = 2;
        }
    }

    // The first place from `from` on; npos when there is none.
    std::size_t from(std::size_t from)
    {
        std::size_t first = std::string_view::npos;
        for (int i = 0; i < cases_; ++i) {
            if (!found_[i] || next_[i] < from) {
                next_[i] = find(bytes_[i], from);
                found_[i] = true;
            }
            first = std::min(first, next_[i]);
        }
        return first;
    }

private:
    std::size_t find(char byte, std::size_t from) const
    {
        if (from >= line_.size())
            return std::string_view::npos;
        const void* found = std::memchr(line_.data() + from, byte, line_.size() - from);
        return found ? static_cast<std::size_t>(static_cast<const char*>(found) - line_.data()) : std::string_view::npos;
    }

    std::string_view line_;
    char bytes_[2]{};
    int cases_ = 1;
    std::size_t next_[2]{};
    bool found_[2]{};
};

} // namespace

bool LiteralMatcher::occursAt(std::string_view line, std::size_t at) const
{
    for (std::size_t i = 0; i < needle_.size(); ++i) {
        const char byte = line[at + i];
        if (byte == needle_[i])
            continue;
        if (options_.caseSensitive
            || upperByte(static_cast<unsigned char>(byte)) != upperByte(static_cast<unsigned char>(needle_[i])))
            return false;
    }
    return true;
}

// Shift JIS: the search string's own characters lie on the line's, and
// folded, the second bytes of its double-byte ones stand as typed.
bool LiteralMatcher::fitsCharacters(std::string_view line, std::size_t at) const
{
    const std::size_t end = at + needle_.size();
    if (!isCharacterBoundary(line, at, options_.utf8) || !isCharacterBoundary(line, end, options_.utf8))
        return false;
    if (options_.utf8)
        return true;
    for (std::size_t i = 0; i < needle_.size(); ++i) {
        if (!isShiftJisLeadByte(static_cast<unsigned char>(needle_[i])))
            continue;
        if (i + 1 >= needle_.size() || line[at + i + 1] != needle_[i + 1])
            return false;
        ++i;
    }
    return true;
}

bool LiteralMatcher::matchesAt(std::string_view line, std::size_t at) const
{
    return occursAt(line, at) && (!options_.wholeCharacters || fitsCharacters(line, at))
        && (!options_.wholeWord || standsAsWholeWord(line, at, at + needle_.size(), options_.utf8));
}

// A scan asks from the place its candidate step found the string at: that
// place is tried before the line is searched.
std::optional<MatchSpan> LiteralMatcher::find(std::string_view line, std::size_t from) const
{
    if (needle_.empty() || line.size() < needle_.size())
        return std::nullopt;
    if (from + needle_.size() <= line.size() && matchesAt(line, from))
        return MatchSpan{from, from + needle_.size()};
    FirstBytes candidates(line, needle_.front(), !options_.caseSensitive);
    for (std::size_t at = candidates.from(from + 1); at != std::string_view::npos && at + needle_.size() <= line.size();
         at = candidates.from(at + 1)) {
        if (matchesAt(line, at))
            return MatchSpan{at, at + needle_.size()};
    }
    return std::nullopt;
}

} // namespace merivand
