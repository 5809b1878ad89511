#include "platform/DosMask.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <cstddef>
#include <optional>

namespace merivand {

namespace {

// Bytes of the character that starts at `at`: a Shift JIS lead byte takes
// its trail byte along; in UTF-8 a sequence is one character.  A character
// cut short by the end of the text ends there.
std::size_t characterLength(std::string_view text, std::size_t at)
{
    const auto byte = static_cast<unsigned char>(text[at]);
    std::size_t length = 1;
    if (activeCodePage() == CodePage::Utf8) {
        if (byte >= 0xF0)
            length = 4;
        else if (byte >= 0xE0)
            length = 3;
        else if (byte >= 0xC0)
            length = 2;
    } else if (isLeadByte(byte)) {
        length = 2;
    }
    return std::min(length, text.size() - at);
}

unsigned char foldAscii(unsigned char byte)
{
    return (byte >= 'a' && byte <= 'z') ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

// Compares one character of each text.  Only single-byte characters are
// folded: the trail byte of a double-byte character may look like an ASCII
// letter and must keep its case.
bool sameCharacter(std::string_view a, std::size_t at, std::size_t aLength,
                   std::string_view b, std::size_t bt, std::size_t bLength)
{
    if (aLength != bLength)
        return false;
    if (aLength == 1)
        return foldAscii(static_cast<unsigned char>(a[at])) == foldAscii(static_cast<unsigned char>(b[bt]));
    return a.substr(at, aLength) == b.substr(bt, bLength);
}

// Whether a character of `text` starts at `at`.
bool startsACharacter(std::string_view text, std::size_t at)
{
    // Up to the first byte outside ASCII each byte is a character.
    if (std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char byte) { return static_cast<unsigned char>(byte) < 0x80; }))
        return true;
    std::size_t start = 0;
    while (start < at)
        start += characterLength(text, start);
    return start == at;
}

// The match of the usual patterns, a "*" and then ASCII characters without
// a wildcard ("*.TXT"): the name's last characters are those, ASCII case
// ignored.  Nothing for any other pattern.
std::optional<bool> matchesEnding(std::string_view pattern, std::string_view name)
{
    if (pattern.empty() || pattern.front() != '*')
        return std::nullopt;
    const std::string_view ending = pattern.substr(1);
    if (!std::all_of(ending.begin(), ending.end(), [](char byte) {
            return static_cast<unsigned char>(byte) < 0x80 && byte != '*' && byte != '?';
        }))
        return std::nullopt;
    if (name.size() < ending.size())
        return false;
    const std::size_t at = name.size() - ending.size();
    return std::equal(ending.begin(), ending.end(), name.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char p, char n) {
                          return foldAscii(static_cast<unsigned char>(p)) == foldAscii(static_cast<unsigned char>(n));
                      })
           && startsACharacter(name, at);
}

// Wildcard match with backtracking to the last "*": linear in practice,
// never exponential.
bool matchesExactly(std::string_view pattern, std::string_view name)
{
    if (const std::optional<bool> matches = matchesEnding(pattern, name))
        return *matches;
    std::size_t p = 0, n = 0;
    std::size_t starAt = std::string_view::npos, nameAtStar = 0;
    while (n < name.size()) {
        const std::size_t nLength = characterLength(name, n);
        if (p < pattern.size()) {
            const std::size_t pLength = characterLength(pattern, p);
            if (pLength == 1 && pattern[p] == '*') {
                starAt = p++;
                nameAtStar = n;
                continue;
            }
            if ((pLength == 1 && pattern[p] == '?') || sameCharacter(pattern, p, pLength, name, n, nLength)) {
                p += pLength;
                n += nLength;
                continue;
            }
        }
        if (starAt == std::string_view::npos)
            return false;
        p = starAt + 1;
        nameAtStar += characterLength(name, nameAtStar);
        n = nameAtStar;
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

bool matchesDosPattern(std::string_view pattern, std::string_view name)
{
    // The usual masks, which every name matches, need no walk through it.
    if (pattern == "*")
        return true;
    if (pattern == "*.*")
        return !name.empty();
    if (matchesExactly(pattern, name))
        return true;
    // A name without an extension has an empty one, as on the old file
    // system: "*.*" and "A*.*" match it, and so does "*." (the names
    // without an extension).
    if (name.empty() || name.find('.') != std::string_view::npos)
        return false;
    if (pattern.ends_with(".*"))
        return matchesExactly(pattern.substr(0, pattern.size() - 2), name);
    if (pattern.ends_with('.'))
        return matchesExactly(pattern.substr(0, pattern.size() - 1), name);
    return false;
}

DosMask::DosMask(std::string_view mask)
{
    while (true) {
        const auto end = mask.find(';');
        // Blanks around a pattern are taken as part of the list's layout,
        // not of the names ("*.TXT; *.DOC").
        const auto pattern = trimBlanks(mask.substr(0, end));
        if (!pattern.empty())
            patterns_.emplace_back(pattern);
        if (end == std::string_view::npos)
            break;
        mask.remove_prefix(end + 1);
    }
    // An empty mask lists every file, as "*.*" does.
    if (patterns_.empty())
        patterns_.emplace_back("*.*");
    matchesEveryName_ = std::all_of(patterns_.begin(), patterns_.end(),
        [](const std::string& pattern) { return pattern == "*" || pattern == "*.*"; });
}

int DosMask::countMatches(std::string_view name) const
{
    if (matchesEveryName_ && !name.empty())
        return static_cast<int>(patterns_.size());
    return static_cast<int>(std::count_if(patterns_.begin(), patterns_.end(),
        [name](const std::string& pattern) { return matchesDosPattern(pattern, name); }));
}

bool nameLess(std::string_view a, std::string_view b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto x = foldAscii(static_cast<unsigned char>(a[i]));
        const auto y = foldAscii(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y;
    }
    if (a.size() != b.size())
        return a.size() < b.size();
    return a < b;
}

} // namespace merivand
