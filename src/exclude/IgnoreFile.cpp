#include "exclude/IgnoreFile.h"

#include "exclude/GlobMatch.h"

namespace merivand {

namespace {

// Takes the trailing spaces off `line`, but a space escaped with "\"
// and those before it (git's rule).
void trimTrailingSpaces(std::string& line)
{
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

// Whether pattern parts from `p` match path parts from `s`; a part "**"
// stands for any number of path parts, at least one when it is the last.
bool partsMatch(const std::vector<std::string>& pattern, std::size_t p, std::span<const std::string_view> path,
                std::size_t s)
{
    for (; p < pattern.size(); ++p, ++s) {
        if (pattern[p] == "**") {
            const std::size_t least = p + 1 == pattern.size() ? 1 : 0;
            for (std::size_t skipped = least; s + skipped <= path.size(); ++skipped) {
                if (partsMatch(pattern, p + 1, path, s + skipped))
                    return true;
            }
            return false;
        }
        if (s == path.size() || !globMatches(pattern[p], path[s]))
            return false;
    }
    return s == path.size();
}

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
    pattern.anyLevel = text.find('/') == std::string_view::npos;
    if (text.starts_with('/'))
        text.remove_prefix(1);
    pattern.parts = partsOf(text);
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
    for (auto pattern = patterns_.rbegin(); pattern != patterns_.rend(); ++pattern) {
        if (pattern->foldersOnly && !folder)
            continue;
        const bool matches = pattern->anyLevel ? globMatches(pattern->parts.front(), parts.back())
                                               : partsMatch(pattern->parts, 0, parts, 0);
        if (matches)
            return pattern->keeps ? Verdict::Kept : Verdict::Ignored;
    }
    return Verdict::None;
}

} // namespace merivand
