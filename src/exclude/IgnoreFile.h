#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace merivand {

// The patterns of one ignore file: a ".gitignore", ".ignore",
// ".git/info/exclude" or git's core.excludesFile, by git's rules (see
// gitignore(5)): a line is a pattern, "#" starts a comment line, trailing
// spaces go unless escaped with "\", "!" turns a pattern into one that
// keeps what an earlier one left out, a trailing "/" matches folders
// only; a pattern with no other "/" matches a name at any level below the
// file's folder, one with a "/" (a leading one too) the path from that
// folder; "**/" at the start, "/**/" inside and "/**" at the end stand for
// any number of folders (at least one at the end).  The last pattern that
// matches decides.  Texts are host bytes.
class IgnoreFile {
public:
    enum class Verdict { None, Ignored, Kept };

    IgnoreFile() = default;
    explicit IgnoreFile(std::string_view text);

    bool empty() const { return patterns_.empty(); }

    // What the file's patterns say of the file or folder at `path`, relative
    // to the file's folder ("a/b/name"; no leading "/").
    Verdict judge(std::string_view path, bool folder) const;
    // The same for the path whose parts between "/" are `parts` (at least one).
    Verdict judge(std::span<const std::string_view> parts, bool folder) const;

private:
    struct Pattern {
        std::vector<std::string> parts; // the pattern's parts between "/"
        bool keeps = false;             // it began with "!"
        bool foldersOnly = false;       // it ended with "/"
        bool anyLevel = false;          // it held no other "/": matches the name alone
    };
    void add(std::string line);

    std::vector<Pattern> patterns_;
};

} // namespace merivand
