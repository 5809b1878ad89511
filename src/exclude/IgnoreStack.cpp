/*
 * Keeps one Level of ignore files for each folder on the way from the top to where the walk is,
 * and asks them about names in order of precedence. The constructor builds the levels down to the
 * chosen directory; enter() and returnTo() then cut the stack back to a depth, and enter() adds a
 * level. levels_, prefix_ and parts_ must always describe the same folder.
 */
#include "exclude/IgnoreStack.h"

#include "exclude/GitWorkTree.h"
#include "exclude/IgnoreFileRead.h"

#include <algorithm>
#include <optional>

namespace merivand {

namespace {

// What the first of `files` with a say says, deepest level first, of the
// path of `parts`.
template <typename Levels, typename File>
IgnoreFile::Verdict firstSay(const Levels& levels, File file, std::span<const std::string_view> parts, bool folder)
{
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
        const IgnoreFile& ignoreFile = (*level).*file;
        if (ignoreFile.empty())
            continue;
        // Drops the names above the level, since a file's patterns are relative to its own folder:
        // for "src/a.o" the level of src judges "a.o", the top one "src/a.o".
        const IgnoreFile::Verdict verdict = ignoreFile.judge(parts.subspan(level->parts), folder);
        if (verdict != IgnoreFile::Verdict::None)
            return verdict;
    }
    return IgnoreFile::Verdict::None;
}

} // namespace

IgnoreStack::IgnoreStack(const std::string& hostDirectory, int directoryFd)
{
    const std::optional<GitWorkTree> tree = findGitWorkTree(hostDirectory);
    if (tree) {
        inGit_ = true;
        infoExclude_ = readIgnoreFileAt(tree->infoExclude, Links::Followed);
        excludesFile_ = readIgnoreFileAt(tree->excludesFile, Links::Followed);
        // The folders from the work tree's top down to the chosen directory.
        std::string folder = tree->root;
        std::string_view below = tree->below;
        while (!below.empty()) {
            // Each folder is pushed before prefix_ grows by the next name. With root "/w" and
            // below "a/b" this pushes "/w" and "/w/a"; "a/b" itself follows from its descriptor,
            // so chosen_ is 2.
            push(folder);
            const std::size_t end = std::min(below.find('/'), below.size());
            prefix_ += std::string(below.substr(0, end)) + "/";
            folder += "/" + std::string(below.substr(0, end));
            below.remove_prefix(std::min(end + 1, below.size()));
        }
    }
    push(directoryFd);
    chosen_ = levels_.size() - 1;
    splitPrefix();
}

void IgnoreStack::push(int directoryFd)
{
    levels_.push_back({prefix_.size(), levels_.size(), inGit_ ? readIgnoreFileIn(directoryFd, ".gitignore") : IgnoreFile(),
                       readIgnoreFileIn(directoryFd, ".ignore")});
}

void IgnoreStack::push(const std::string& hostPath)
{
    levels_.push_back({prefix_.size(), levels_.size(), readIgnoreFileAt(hostPath + "/.gitignore", Links::NotFollowed),
                       readIgnoreFileAt(hostPath + "/.ignore", Links::NotFollowed)});
}

void IgnoreStack::enter(std::size_t depth, std::string_view hostName, int directoryFd)
{
    // Cuts back to the parent, which drops a sibling folder left earlier and all below it. `depth`
    // must be above 0, or no level might remain for back().
    levels_.resize(std::min(chosen_ + depth, levels_.size()));
    // A level's start is also the length of its folder's path, so this leaves the parent's prefix.
    prefix_.resize(levels_.back().start);
    prefix_ += hostName;
    prefix_ += '/';
    splitPrefix();
    push(directoryFd);
}

void IgnoreStack::returnTo(std::size_t depth)
{
    // One more than in enter(), as the folder at `depth` itself stays.
    levels_.resize(std::min(chosen_ + depth + 1, levels_.size()));
    prefix_.resize(levels_.back().start);
    splitPrefix();
}

// parts_ holds views into prefix_, so they are made anew after every change to it, before the next
// ignores().
void IgnoreStack::splitPrefix()
{
    parts_.clear();
    for (std::size_t start = 0; start < prefix_.size();) {
        const std::size_t end = prefix_.find('/', start);
        parts_.push_back(std::string_view(prefix_).substr(start, end - start));
        start = end + 1;
    }
    prefixParts_ = parts_.size();
}

bool IgnoreStack::ignores(std::string_view hostName, bool folder) const
{
    if (hostName == ".git")
        return true;
    // Level k's paths begin after the names of the k levels above it.
    parts_.resize(prefixParts_);
    // Replaces the name of the call before, whose view may no longer be valid. As this changes
    // parts_ in a const method, calls on one object must not overlap.
    parts_.push_back(hostName);
    // Kept ends the search just as Ignored does, so "!x" in an ".ignore" overrides a ".gitignore"
    // that leaves x out.
    IgnoreFile::Verdict verdict = firstSay(levels_, &Level::dot, parts_, folder);
    if (verdict == IgnoreFile::Verdict::None && inGit_) {
        verdict = firstSay(levels_, &Level::git, parts_, folder);
        if (verdict == IgnoreFile::Verdict::None && !infoExclude_.empty())
            verdict = infoExclude_.judge(parts_, folder);
        if (verdict == IgnoreFile::Verdict::None && !excludesFile_.empty())
            verdict = excludesFile_.judge(parts_, folder);
    }
    return verdict == IgnoreFile::Verdict::Ignored;
}

} // namespace merivand
