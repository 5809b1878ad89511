/*
 * Turns the text of an ignore file into an ordered list of patterns and judges paths against it.
 * The constructor cuts the text into lines, and add() makes a Pattern of each or drops it. judge()
 * then looks for the pattern that decides: one without an inner "/" is compared with the last path
 * part alone, while the others go through PartsMatch part by part.
 */
#include "exclude/IgnoreFile.h"

#include "exclude/GlobMatch.h"

#include <algorithm>

namespace merivand {

namespace {

// Takes the trailing spaces off `line`, but a space escaped with "\"
// and those before it (git's rule).
void trimTrailingSpaces(std::string& line)
{
    // Where the run of spaces that reaches the current place began; npos after any other byte.
    std::size_t lastSpace = std::string::npos;
    for (std::size_t at = 0; at < line.size(); ++at) {
        if (line[at] == ' ') {
            if (lastSpace == std::string::npos)
                lastSpace = at;
            continue;
        }
        if (line[at] == '\\' && ++at == line.size())
            return;
        lastSpace = std::string::npos;
    }
    if (lastSpace != std::string::npos)
        line.erase(lastSpace);
}

// Gives at least one part, also for an empty path, so that front() of the result is valid.
std::vector<std::string> partsOf(std::string_view path)
{
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = path.find('/', start);
        parts.emplace_back(path.substr(start, end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// Whether pattern parts match path parts; a part "**" stands for any
// number of path parts, at least one when it is the last.  Each pair of
// places that failed is remembered, so that a pattern of many "**" parts
// (an ignore file is untrusted) takes no more than pattern parts times
// path parts tries from each "**".
class PartsMatch {
public:
    PartsMatch(const std::vector<std::string>& pattern, std::span<const std::string_view> path)
        : pattern_(pattern), path_(path)
    {
    }

    bool from(std::size_t p, std::size_t s)
    {
        // Pattern and path advance in step until a "**", which hands the rest to afterAnyParts();
        // without one, both must end together.
        for (; p < pattern_.size(); ++p, ++s) {
            if (pattern_[p] == "**")
                return afterAnyParts(p, s);
            if (s == path_.size() || !globMatches(pattern_[p], path_[s]))
                return false;
        }
        return s == path_.size();
    }

private:
    bool afterAnyParts(std::size_t p, std::size_t s)
    {
        if (failed_.empty())
            failed_.assign((pattern_.size() + 1) * (path_.size() + 1), false);
        const std::size_t least = p + 1 == pattern_.size() ? 1 : 0;
        for (std::size_t next = s + least; next <= path_.size(); ++next) {
            // Both indexes may be one past the last part, hence the extra row and column in the
            // table.
            const std::size_t at = (p + 1) * (path_.size() + 1) + next;
            if (failed_[at])
                continue;
            if (from(p + 1, next))
                return true;
            failed_[at] = true;
        }
        return false;
    }

    const std::vector<std::string>& pattern_;
    std::span<const std::string_view> path_;
    std::vector<bool> failed_; // by (pattern part, path part)
};

} // namespace

IgnoreFile::IgnoreFile(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        add(std::string(text.substr(0, end)));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
}

void IgnoreFile::add(std::string line)
{
    if (line.empty() || line.front() == '#')
        return;
    trimTrailingSpaces(line);
    Pattern pattern;
    std::string_view text = line;
    if (text.starts_with('!')) {
        pattern.keeps = true;
        text.remove_prefix(1);
    }
    if (text.ends_with('/')) {
        pattern.foldersOnly = true;
        text.remove_suffix(1);
    }
    if (text.empty())
        return;
    // Decided after the trailing "/" is gone but before the leading one is: "build/" matches at
    // any level, "/build" only in the file's own folder.
    pattern.anyLevel = text.find('/') == std::string_view::npos;
    if (text.starts_with('/'))
        text.remove_prefix(1);
    pattern.parts = partsOf(text);
    // "**/**" stands for what one "**" stands for.
    pattern.parts.erase(std::unique(pattern.parts.begin(), pattern.parts.end(),
                                    [](const std::string& a, const std::string& b) { return a == "**" && b == "**"; }),
                        pattern.parts.end());
    patterns_.push_back(std::move(pattern));
}

IgnoreFile::Verdict IgnoreFile::judge(std::string_view path, bool folder) const
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = path.find('/', start);
        parts.push_back(path.substr(start, end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return judge(parts, folder);
}

IgnoreFile::Verdict IgnoreFile::judge(std::span<const std::string_view> parts, bool folder) const
{
    // Backwards, so the first match found is the file's last: after "*.log" and "!keep.log",
    // keep.log is Kept. Folders above the path are not judged, so "build/" gives no verdict on a
    // file inside build.
    for (auto pattern = patterns_.rbegin(); pattern != patterns_.rend(); ++pattern) {
        if (pattern->foldersOnly && !folder)
            continue;
        const bool matches = pattern->anyLevel ? globMatches(pattern->parts.front(), parts.back())
                                               : PartsMatch(pattern->parts, parts).from(0, 0);
        if (matches)
            return pattern->keeps ? Verdict::Kept : Verdict::Ignored;
    }
    return Verdict::None;
}

} // namespace merivand
